// The site configuration fetch (request C1): ident.cache sealed with the site key, srv.conf with
// the operator's httpd section, and lighttpd started with it. Also the reply envelope opener.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <boost/json.hpp>

#include <exception>
#include <stdexcept>

#include "common/base64.h"
#include "common/digest.h"
#include "common/encode.h"
#include "common/envelope.h"
#include "common/file.h"
#include "common/http.h"
#include "common/random.h"
#include "common/site_server.h"
#include "console/core/httpd_settings.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/server_config.h"
#include "console/core/server_limits.h"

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

bool TjtwMod::doIdent() {
  try {
    for (int attempt = 0; attempt < kIdentTries; ++attempt) {
      const std::string uid = common::getRandomStr(8);
      std::string reply;
      std::string opened;
      std::optional<boost::json::value> parsed;
      if (common::doSrvGet(serverHostPort(), common::identPath(uid), common::kSmallReplyLimit, reply) && !reply.empty() &&
          getTransResult(reply, uid, opened))
        parsed = common::getSafeJSON(opened);
      if (!parsed) {
        QThread::msleep(kIdentPauseMs);
        continue;
      }
      const boost::json::object* site = parsed->if_object();
      if (!site || !site->contains("nama_tuk")) return false;  // the server knows no site: no further try

      const std::string keys = common::loadEnvelopeKeys(webRoot().toStdString()).identCacheKey;
      const std::string lines = "tuk=" + textMember(*site, "nama_tuk") + "\r\n" +
                                "key=" + textMember(*site, "tuk_key") + "\r\n" +
                                "srv=" + serverHostPort() + "\r\n" +
                                "platform=" + textMember(*site, "cli_platform") + "\r\n";
      std::string sealed;
      if (!common::getStrTranscode(lines, keys, true, sealed)) throw std::runtime_error("envelope not made");
      common::writeFileWhole(identCachePath().toStdString(), sealed + "\r\n");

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
      // theirs alone. The per-client cap is loaded before lighttpd starts.
      const std::string config = buildServerConfig(folder, port, withServerLimits(entries));
      common::writeFileWhole(serverConfigPath().toStdString(), config);
      setClientCap(port, entries);

      // Started detached; whether lighttpd comes up is not examined here.
      QProcess server;
      server.setProgram(m_kmod.consoleFolder() + "jtweb/win32/lighttpd-jtweb.exe");
      server.setArguments({"-D", "-f", serverConfigPath()});
      server.setWorkingDirectory(m_kmod.consoleFolder() + "jtweb/win32");
      server.setStandardInputFile(QProcess::nullDevice());
      server.setStandardOutputFile(QProcess::nullDevice());
      server.setStandardErrorFile(QProcess::nullDevice());
      m_serverPid = 0;
      server.startDetached(&m_serverPid);
      return true;
    }
    return false;
  } catch (const std::exception& error) {
    doLog(QString("Quill doIdent Exception: ") + error.what());
    return false;
  }
}

}  // namespace console
