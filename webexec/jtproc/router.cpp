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

void appendLogout(PageLines& lines) {
  webexec::doSessClear();
  lines.scriptLines.insert(lines.scriptLines.end(),
                           {"vorOvlObj.id_login = \"\";", "vorOvlObj.kvalid = \"\";", "vorOvlObj.nama = \"\";",
                            "vorOvlObj.mpel = null;", "vorOvlObj.sdata = null;", "jtwLoginShow(true);"});
}

void dispatch(const webexec::CgiRequest& request, const std::string& mod, PageLines& lines) {
  if (mod == "save") return jtProcSave(request.form, lines);
  if (mod == "resume") return jtProcResume(lines);
  if (mod == "practice") return jtProcPractice(lines);
  if (mod == "logout") return appendLogout(lines);
  if (mod == "login") return jtProcLogin(request.form, lines);
  if (mod == "ident") return jtProcIdent(lines);
  if (mod == "exam") return jtProcExam(request.query, lines);
  lines.scriptLines.push_back(dialogLine(DialogForm::D, 4203));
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
  std::string sessionId;
  webexec::doSessInit(request.cookies, request.remoteAddr, sessionId);

  PageLines lines;
  reply.contentType = "application/octet-stream";
  std::exception_ptr failure;
  try {
    dispatch(request, *mod, lines);
    reply.body = framePageReply(lines);
  } catch (...) {
    failure = std::current_exception();  // the reply still goes out, without a body
  }
  reply.cookies.push_back({"jtws", sessionId, std::time(nullptr) + kCookieLifeSeconds});
  {
    // The session is written after the reply has left; the web server must not end us between.
    webexec::TerminationGuard guard;
    webexec::sendReply(reply, out);
    webexec::doSessClose(sessionId);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace jtproc
