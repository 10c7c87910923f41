// The site configuration fetch (request C1) on a thread of its own; then, on the GUI thread,
// ident.cache sealed with the site key, srv.conf with the operator's httpd section, and lighttpd
// started with it. Also the reply envelope opener.
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>

#include <boost/json.hpp>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "common/base64.h"
#include "common/digest.h"
#include "common/encode.h"
#include "common/envelope.h"
#include "common/file.h"
#include "common/http.h"
#include "common/pause.h"
#include "common/random.h"
#include "common/site_server.h"
#include "console/core/httpd_settings.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/server_config.h"
#include "console/core/server_limits.h"
#include "console/core/site_identity.h"

namespace console {

namespace {

constexpr int kIdentTries = 3;
constexpr int kIdentPauseMs = 300;

std::string textMember(const boost::json::object& reply, const char* name) {
  const boost::json::value* value = reply.if_contains(name);
  if (!value) throw std::runtime_error(std::string("reply lacks ") + name);
  if (!value->is_string()) throw std::runtime_error(std::string("reply member ") + name + " is not a text");
  return std::string(value->as_string());
}

}  // namespace

bool TjtwMod::getTransResult(const std::string& data, const std::string& key, std::string& result) {
  int step = 10;
  try {
    const std::string bytes = common::base64Decode(data);
    step = 20;
    if (bytes.size() < 21) return false;
    step = 30;
    const std::string digest = bytes.substr(0, 20);
    step = 40;
    const std::string shiftText = bytes.substr(20, 2);
    if (shiftText.size() != 2 || common::hexDigitValue(shiftText[0]) < 0 || common::hexDigitValue(shiftText[1]) < 0)
      throw std::invalid_argument("'" + shiftText + "' is not a valid hexadecimal shift");
    const int shift = common::hexDigitValue(shiftText[0]) * 16 + common::hexDigitValue(shiftText[1]);
    step = 50;
    const std::string payload = common::getStrShift(shift, false, std::string_view(bytes).substr(22));
    step = 60;
    if (common::getHash(common::kSha1, payload + key, true) != digest) return false;
    result = payload;
    return true;
  } catch (const std::exception& error) {
    doLog(QString("Quill getTransResult Exception(%1): %2").arg(step).arg(error.what()));
    return false;
  }
}

void TjtwMod::doIdent(IdentDone done) {
  if (m_ident) throw std::logic_error("a site configuration fetch is running");
  auto run = std::make_shared<IdentRun>();
  run->server = serverHostPort();
  m_ident = run;
  m_identDone = std::move(done);
  try {
    m_identThread = std::thread([this, run] {
      fetchIdent(*run);
      QMetaObject::invokeMethod(this, [this, run] { finishIdent(run); }, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the fetch runs here rather than not at all.
    doLog("Quill doIdent: no thread for the fetch, run on the window's thread");
    fetchIdent(*run);
    finishIdent(run);
  }
}

void TjtwMod::fetchIdent(IdentRun& run) {
  const common::HttpAbort::Binding abortable(run.abort);
  for (int attempt = 0; attempt < kIdentTries && !run.abort.aborted(); ++attempt) {
    const std::string uid = common::getRandomStr(8);
    std::string reply;
    std::string opened;
    if (common::doSrvGet(run.server, common::identPath(uid), common::kSmallReplyLimit, reply) && !reply.empty() &&
        getTransResult(reply, uid, opened)) {
      if (std::optional<boost::json::value> parsed = common::getSafeJSON(opened)) {
        run.reply = std::move(parsed);
        return;
      }
    }
    // The pause follows every failed try; the close's abort ends it at once.
    common::sleepPause(std::chrono::milliseconds(kIdentPauseMs));
  }
}

void TjtwMod::finishIdent(const std::shared_ptr<IdentRun>& run) {
  if (run != m_ident) return;  // aborted: its caller has been told
  if (m_identThread.joinable()) m_identThread.join();
  m_ident.reset();
  const IdentOutcome outcome = run->reply ? writeSite(*run->reply, run->server) : IdentOutcome{};
  if (IdentDone done = std::move(m_identDone)) done(outcome);
}

void TjtwMod::abortIdent() {
  const std::shared_ptr<IdentRun> run = m_ident;
  if (!run) return;
  run->abort.abort();
  // The request and the pause end at once, so the thread is always waited for: it must not
  // outlive this module.
  if (m_identThread.joinable()) m_identThread.join();
  m_ident.reset();
  IdentOutcome outcome;
  outcome.aborted = true;
  if (IdentDone done = std::move(m_identDone)) done(outcome);
}

TjtwMod::IdentOutcome TjtwMod::writeSite(const boost::json::value& reply, const std::string& server) {
  IdentOutcome outcome;
  try {
    const boost::json::object* site = reply.if_object();
    if (!site || !site->contains("nama_tuk")) return outcome;  // the server knows no site: no further try

    // Both files are made and checked before either is written: a refused value writes nothing.
    const SiteIdentity identity{textMember(*site, "nama_tuk"), textMember(*site, "tuk_key"), server,
                                textMember(*site, "cli_platform")};
    const std::string identCache =
        identCacheContent(identity, common::loadEnvelopeKeys(webRoot().toStdString()).identCacheKey);
    std::vector<std::pair<std::string, std::string>> entries;
    if (QFileInfo::exists(settingsPath())) {
      // The operator's directives must not be dropped without a word.
      if (QFile settings(settingsPath()); !settings.open(QIODevice::ReadOnly))
        throw std::runtime_error("settings file " + settingsPath().toStdString() + " cannot be read");
      for (const auto& [key, value] : loadHttpdSettings(settingsPath()))
        entries.emplace_back(key.toStdString(), value.toStdString());
    }
    const std::string folder = m_kmod.consoleFolder().replace('\\', '/').toStdString();
    const int port = m_kmod.state().webExecutor.port;
    // The console's limits go ahead of the operator's directives; a limit the operator sets is
    // theirs alone.
    const std::string serverConfig = buildServerConfig(folder, port, withServerLimits(entries));

    common::writeFileWhole(identCachePath().toStdString(), identCache);
    common::writeFileWhole(serverConfigPath().toStdString(), serverConfig);
    // The per-client cap is loaded before lighttpd starts.
    setClientCap(port, entries);

    // Started detached; whether lighttpd comes up is not examined here.
    QProcess lighttpd;
    lighttpd.setProgram(m_kmod.consoleFolder() + "jtweb/win32/lighttpd-jtweb.exe");
    lighttpd.setArguments({"-D", "-f", serverConfigPath()});
    lighttpd.setWorkingDirectory(m_kmod.consoleFolder() + "jtweb/win32");
    lighttpd.setStandardInputFile(QProcess::nullDevice());
    lighttpd.setStandardOutputFile(QProcess::nullDevice());
    lighttpd.setStandardErrorFile(QProcess::nullDevice());
    m_serverPid = 0;
    lighttpd.startDetached(&m_serverPid);
    outcome.started = true;
  } catch (const common::LineValueError& refused) {
    doLog(QString("Quill doIdent refused: ") + refused.what());
    outcome.refused = refused;
  } catch (const std::exception& error) {
    doLog(QString("Quill doIdent Exception: ") + error.what());
  }
  return outcome;
}

}  // namespace console
