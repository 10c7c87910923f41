// The exam-delivery router.
#include "webexec/jtproc/router.h"

#include "common/log.h"
#include "webexec/jtproc/reply.h"
#include "webexec/jtproc/steps.h"
#include "webexec/shared/cgi_reply.h"
#include "webexec/shared/session.h"
#include "webexec/shared/termination_guard.h"

#include <ctime>
#include <exception>

namespace jtproc {
namespace {

constexpr std::time_t kCookieLifeSeconds = 5 * 3600;

void appendLogout(webexec::TP80Cli& P80Cli, PageLines& lines) {
  webexec::doSessClear(P80Cli);
  lines.scriptLines.insert(lines.scriptLines.end(),
                           {"vorOvlObj.id_login = \"\";", "vorOvlObj.kvalid = \"\";", "vorOvlObj.nama = \"\";",
                            "vorOvlObj.mpel = null;", "vorOvlObj.sdata = null;", "jtwLoginShow(true);"});
}

void dispatch(const webexec::CgiRequest& request, const std::string& mod, webexec::TP80Cli& P80Cli,
              const webexec::SiteConfig& identList, PageLines& lines) {
  if (mod == "save") return jtProcSave(P80Cli, identList, request.form, lines);
  if (mod == "resume") return jtProcResume(P80Cli, identList, lines);
  if (mod == "practice") return jtProcPractice(P80Cli, lines);
  if (mod == "logout") return appendLogout(P80Cli, lines);
  if (mod == "login") return jtProcLogin(P80Cli, identList, request.form, lines);
  if (mod == "ident") return jtProcIdent(P80Cli, identList, lines);
  if (mod == "exam") return jtProcExam(P80Cli, identList, request.query, lines);
  lines.scriptLines.push_back(dialogLine(DialogForm::D, kErrNotFound));
}

}  // namespace

void handleRequest(const webexec::CgiRequest& request, std::FILE* out) {
  // Only the first 8 characters of the session id go to the log: the id is the participant's key.
  std::string cookie = request.cookies.value("jtws");
  common::doLog("jtproc handle " + cookie.substr(0, 8) + ": " + request.queryString);
  const std::string* mod = request.query.find("mod");
  webexec::CgiReply reply;
  if (mod == nullptr) {
    webexec::sendReply(reply, out);
    return;
  }
  // The request's session and site configuration, handed to the step.
  webexec::TP80Cli P80Cli;
  webexec::SiteConfig identList;
  std::string sessionId;
  // Without a site configuration file there is no session: the step still runs on the empty
  // one, and the cookie goes out empty. That outcome needs nothing more here.
  webexec::doSessInit(request.cookies, request.remoteAddr, sessionId, P80Cli, identList);

  PageLines lines;
  reply.contentType = "application/octet-stream";
  std::exception_ptr failure;
  if (P80Cli.busy()) {
    // Another request of this session is still at work (a finish waiting for the site exam
    // server): nothing of this one may change the session; the page restarts from what is stored.
    lines.scriptLines.push_back(dialogLine(DialogForm::C, kErrSessionNotStored));
  } else {
    try {
      dispatch(request, *mod, P80Cli, identList, lines);
    } catch (...) {
      failure = std::current_exception();  // the reply still goes out, without a body
    }
  }
  // Nothing is confirmed to the page before it is on disk: the session is written first, and a
  // failed write replaces the step's lines by the restart dialog.
  if (!webexec::doSessClose(sessionId, P80Cli)) {
    lines = PageLines{};
    lines.scriptLines.push_back(dialogLine(DialogForm::C, kErrSessionNotStored));
    failure = nullptr;
  }
  if (!failure) reply.body = framePageReply(lines);
  reply.cookies.push_back({"jtws", sessionId, std::time(nullptr) + kCookieLifeSeconds});
  {
    // The lock is released after the reply has left; the web server must not end us between.
    webexec::TerminationGuard guard;
    webexec::sendReply(reply, out);
    webexec::doSessRelease();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace jtproc
