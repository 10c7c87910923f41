// The site exam server's requests C1-C8, one function each: path and fields, the request uid,
// the envelope opened with that uid, and the tries each request gets. `server` is "host:port".
#pragma once

#include "common/pause.h"

#include <boost/json/value.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace common {

// The longest reply each request takes. A longer one is a failed try, like a reply that never
// came: the caller's usual failure path runs and nothing of it is confirmed or kept.
// Upload replies (C2, C6): the word "ok" or a short refusal.
inline constexpr std::size_t kUploadReplyLimit = std::size_t{8} << 10;
// Enveloped texts and words (C1 site configuration, C3 participant, C4 ticket, C7 resume proof).
inline constexpr std::size_t kSmallReplyLimit = std::size_t{1} << 20;
// A question set (C5), enveloped.
inline constexpr std::size_t kQuestionSetReplyLimit = std::size_t{16} << 20;
// A media file (C8): images, sound and video clips of the questions; a larger file is not relayed.
inline constexpr std::size_t kMediaReplyLimit = std::size_t{64} << 20;

// What one enveloped GET came to.
enum class EnvelopeState {
  NoReply,  // no connection, a status other than 200, or an empty body
  Sealed,   // a body that does not open with the request's uid
  Opened,
};
struct EnvelopedReply {
  EnvelopeState state = EnvelopeState::NoReply;
  std::string text;  // the opened text
};

// One try: GET of `pathWithoutUid` + "&uid=" + a fresh uid, the reply (at most `replyLimit`
// bytes) opened with that uid.
EnvelopedReply getEnveloped(const std::string& server, const std::string& pathWithoutUid, std::size_t replyLimit);

// The path of one C1 try with its uid (the console opens the reply with its own routine).
std::string identPath(const std::string& uid);

// C1, the site configuration (console): up to 3 tries 300 ms apart (a pause after every failed
// try); a try fails unless the reply opens and parses as JSON. The first JSON value ends them.
std::optional<boost::json::value> requestIdent(const std::string& server);

// C2, the auto-save of an idle running exam (console): up to 3 tries until the reply is "ok",
// with a pause of 100 ms after every other reply (also after the last). `reached`: the last try
// had status 200, that is the site exam server was reached; `reply`: that try's reply text. On a
// thread whose HttpAbort is raised no further try goes out, and the outcome is not reached.
struct AutosaveOutcome {
  bool saved = false;
  bool reached = false;
  std::string reply;
};
AutosaveOutcome postAutosave(const std::string& server, const std::string& tiket, const std::string& payload,
                             const Pause& pause = sleepPause);

// C3, the login: one try.
EnvelopedReply requestLogin(const std::string& server, const std::string& idLogin, const std::string& kvalid);

// C4, a ticket for a subject: up to 3 tries, a pause of 300 ms after every failed one. A try
// fails unless the reply opens and starts with "REG-". The text after "REG-", untrimmed.
std::optional<std::string> requestTicket(const std::string& server, const std::string& idLogin,
                                         const std::string& subject);

// C5, the question set of a ticket: up to 3 tries, a pause of 300 ms after every failed one;
// the first reply that opens is the answer (a word or the question set).
std::optional<std::string> requestQuestionSet(const std::string& server, const std::string& tiket);

// C6, the result of a finished exam (CGI, and the console's resend of a kept result): up to 3
// tries until the reply is "ok", a pause of 300 ms after every other reply. True on "ok".
bool postResult(const std::string& server, std::int32_t idPusat, const std::string& tiket,
                const std::string& payload, const std::string& res);
// One try of C6 with a fresh uid (the console's resend of a kept result, one request per tick):
// true for status 200, with the reply text.
bool postResultTry(const std::string& server, std::int32_t idPusat, const std::string& tiket,
                   const std::string& payload, const std::string& res, std::string& reply);

// C7, the auto-saved exam's resume proof: up to 3 tries without pause while a try fails or
// the reply is empty. The reply of the last try (empty after three failures) and its uid.
struct AutosaveProof {
  std::string reply;
  std::string uid;
};
AutosaveProof requestAutosaveProof(const std::string& server, const std::string& rsmTiket, const std::string& rsmIdx);

// C8, a media file: one GET of mediaUrl; on success the bytes are written into `bytes` as
// doSrvGet2 writes them.
// Platform exactly "lunmar": http://SRV/resources/BANKDIR/NAME; any other platform:
// http://SRV/?mod=resource&fdx=BANKDIR&mdx=NAME with both values URL-encoded.
// In the lunmar form the parts go as they are, except that "%", "?" and "#" in the participant's
// name are percent-encoded, so a name can only ever name a file of that folder.
std::string mediaUrl(const std::string& server, const std::string& platform, const std::string& bankdir,
                     const std::string& name);
bool requestMedia(const std::string& server, const std::string& platform, const std::string& bankdir,
                  const std::string& name, std::string& bytes);

}  // namespace common
