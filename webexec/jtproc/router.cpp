// The exam-delivery router: the step that `mod` names, and the request around it.
#include "webexec/jtproc/router.h"

#include "common/log.h"
#include "webexec/jtproc/running_exam.h"
#include "webexec/jtproc/steps.h"

#include <ctime>
#include <exception>

namespace jtproc {
namespace {

constexpr std::time_t kCookieLifeSeconds = 5 * 3600;

// A running exam is set aside with its answers before the session is cleared; when it cannot
// be, the logout does not happen.
void appendLogout(webexec::TP80Cli& P80Cli, webexec::SessionStore& store, PageLines& lines) {
  if (P80Cli->stt == webexec::kSttExam && !setAsideRunningExam(P80Cli, store, "jtproc logout")) {
    lines.scriptLines.push_back(dialogLine(DialogForm::C, kErrSessionNotStored));
    return;
  }
  webexec::doSessClear(P80Cli);
  lines.scriptLines.insert(lines.scriptLines.end(),
                           {"vorOvlObj.id_login = \"\";", "vorOvlObj.kvalid = \"\";", "vorOvlObj.nama = \"\";",
                            "vorOvlObj.mpel = null;", "vorOvlObj.sdata = null;", "jtwLoginShow(true);"});
}

PageLines restartDialog() {
  PageLines lines;
  lines.scriptLines.push_back(dialogLine(DialogForm::C, kErrSessionNotStored));
  return lines;
}

}  // namespace

PageLines routeStep(std::string_view mod, const webexec::CgiRequest& request, webexec::TP80Cli& P80Cli,
                    const webexec::SiteConfig& identList, webexec::SessionStore& store) {
  PageLines lines;
  if (mod == "save") jtProcSave(P80Cli, identList, store, request.form, lines);
  else if (mod == "resume") jtProcResume(P80Cli, identList, store, lines);
  else if (mod == "practice") jtProcPractice(P80Cli, store, lines);
  else if (mod == "logout") appendLogout(P80Cli, store, lines);
  else if (mod == "login") jtProcLogin(P80Cli, identList, store, request.form, lines);
  else if (mod == "ident") jtProcIdent(P80Cli, identList, lines);
  else if (mod == "exam") jtProcExam(P80Cli, identList, store, request.query, lines);
  else lines.scriptLines.push_back(dialogLine(DialogForm::D, kErrNotFound));
  return lines;
}

webexec::HandledRequest handleRequest(const webexec::CgiRequest& request, webexec::SessionStore& store) {
  return handleRequest(request, store, routeStep);
}

webexec::HandledRequest handleRequest(const webexec::CgiRequest& request, webexec::SessionStore& store,
                                      StepRunner runStep) {
  // Only the first 8 characters of the session id go to the log: the id is the participant's key.
  std::string cookie = request.cookies.value("jtws");
  common::doLog("jtproc handle " + cookie.substr(0, 8) + ": " + request.queryString);
  webexec::HandledRequest handled;
  const std::string* mod = request.query.find("mod");
  if (mod == nullptr) return handled;

  // The request's session and site configuration, handed to the step. Without a site
  // configuration file there is no session: the step still runs on the empty one, and the cookie
  // goes out empty. That outcome needs nothing more here.
  webexec::TP80Cli P80Cli;
  webexec::SiteConfig identList;
  std::string sessionId;
  webexec::doSessInit(store, request.cookies, request.remoteAddr, sessionId, P80Cli, identList);

  PageLines lines;
  if (P80Cli.busy()) {
    // Another request of this session is still at work (a finish waiting for the site exam
    // server): nothing of this one may change the session; the page restarts from what is stored.
    lines = restartDialog();
  } else {
    try {
      lines = runStep(*mod, request, P80Cli, identList, store);
    } catch (...) {
      // A step that fails half-way keeps what it changed before the error, as a step that ends
      // does: the write below stores the session as it stands. The page gets no body.
      handled.failure = std::current_exception();
    }
  }
  // Nothing is confirmed to the page before it is on disk: the session is written first, and a
  // failed write replaces whatever the step would have sent by the restart dialog.
  std::error_code notStored;
  webexec::doSessClose(store, sessionId, P80Cli, notStored);
  if (notStored) {
    lines = restartDialog();
    handled.failure = nullptr;
  }
  handled.reply.contentType = "application/octet-stream";
  if (!handled.failure) handled.reply.body = framePageReply(lines);
  handled.reply.cookies.push_back({"jtws", sessionId, std::time(nullptr) + kCookieLifeSeconds});
  return handled;
}

}  // namespace jtproc
