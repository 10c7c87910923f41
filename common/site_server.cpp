// The site exam server's requests C1-C8 over the shared HTTP helpers.
#include "common/site_server.h"

#include "common/digest.h"
#include "common/encode.h"
#include "common/envelope.h"
#include "common/http.h"
#include "common/http_abort.h"
#include "common/random.h"

#include <chrono>

namespace common {
namespace {

using std::chrono::milliseconds;

// The number of tries of every retrying request here (C1, C2, C4, C5, C6, C7); C3, postResultTry
// and C8 make one try.
constexpr int kTries = 3;

// The token digest of the save and question-set paths; its input joins uid, ticket and further
// fields with no separator, so the order of joining is part of the token.
std::string sha1Hex(const std::string& text) { return getHash(kSha1, text, false); }

// The token covers the raw payload, not the hex form sent in the body, and the ticket as it is,
// while the query carries it URI-escaped.
std::string autosavePath(const std::string& uid, const std::string& tiket, const std::string& payload) {
  return "?mod=save&param=" + getSafeURI(tiket) + "&token=" + sha1Hex(uid + tiket + payload) + "&uid=" + uid;
}

std::string resultPath(const std::string& uid, std::int32_t idPusat, const std::string& tiket,
                       const std::string& payload, const std::string& res) {
  return "?mod=save&idx=" + std::to_string(idPusat) + "&param=" + getSafeURI(tiket) +
         "&token=" + sha1Hex(uid + tiket + payload + res) + "&res=" + res + "&uid=" + uid;
}

// One POST of a save payload; `pathOf` makes the path from the try's fresh uid.
template <typename PathOf>
bool postPayload(const std::string& server, const std::string& payload, PathOf pathOf, std::string& reply) {
  // Each call draws a fresh 8-character uid, so no try repeats an earlier try's token; the body is
  // "load=" and the payload's hex.
  return doSrvPost(server, pathOf(getRandomStr(8)), "load=" + getHexEncode(payload), kUploadReplyLimit, reply);
}

// A POST whose reply "ok" is the only success, tried until then: what the last try came to.
template <typename PathOf>
AutosaveOutcome postUntilOk(const std::string& server, const std::string& payload, milliseconds pauseAfter,
                            PathOf pathOf, const Pause& pauseBetween) {
  AutosaveOutcome outcome;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // Stopped (the console closes): no further try, and the upload counts as not having reached
    // the server, so what it carries is kept for a later run.
    if (HttpAbort::raisedForThisThread()) return AutosaveOutcome{};
    outcome.reply.clear();
    outcome.reached = postPayload(server, payload, pathOf, outcome.reply);
    // Only exactly "ok" ends the tries; a reached server answering anything else, a refusal or
    // "ok" with a newline, gets another try.
    if (outcome.reached && outcome.reply == "ok") {
      outcome.saved = true;
      return outcome;
    }
    // The pause follows every failed try, the third too: with C2's 100 ms a call that never gets
    // "ok" spends 300 ms in pauses.
    pauseBetween(pauseAfter);
  }
  return outcome;
}

// Keeps a path segment one segment of a path: the bytes that would start a query, a fragment
// or an escape are written as escapes themselves.
std::string escapePathDelimiters(const std::string& segment) {
  // Each input byte is looked at once, so an escape never turns into a delimiter: "a%3Fb" becomes
  // "a%253Fb" and "a?b" becomes "a%3Fb"; every other byte, "/" included, passes unchanged.
  std::string out;
  out.reserve(segment.size());
  for (char c : segment) {
    if (c == '%') out += "%25";
    else if (c == '?') out += "%3F";
    else if (c == '#') out += "%23";
    else out += c;
  }
  return out;
}

// One enveloped GET; `pathOf` makes the path from the try's uid.
template <typename PathOf>
EnvelopedReply getEnvelopedAt(const std::string& server, std::size_t replyLimit, PathOf pathOf) {
  // The one uid is both the request's uid and the key the reply is opened with.
  const std::string uid = getRandomStr(8);
  EnvelopedReply result;
  std::string reply;
  if (!doSrvGet(server, pathOf(uid), replyLimit, reply) || reply.empty()) return result;
  // Set before the opening, so a body that does not open reports Sealed rather than NoReply.
  result.state = EnvelopeState::Sealed;
  if (!getStrTranscode(reply, uid, false, reply)) return result;
  result.state = EnvelopeState::Opened;
  result.text = std::move(reply);
  return result;
}

}  // namespace

EnvelopedReply getEnveloped(const std::string& server, const std::string& pathWithoutUid, std::size_t replyLimit) {
  // The uid goes last; the caller's path must already hold the query's "?" for "&uid=" to continue
  // it.
  return getEnvelopedAt(server, replyLimit, [&](const std::string& uid) { return pathWithoutUid + "&uid=" + uid; });
}

std::string identPath(const std::string& uid) { return "?mod=ident&uid=" + uid; }

std::optional<boost::json::value> requestIdent(const std::string& server) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // A reply that opens but is not JSON also counts as a failed try.
    EnvelopedReply reply = getEnvelopedAt(server, kSmallReplyLimit, identPath);
    if (reply.state == EnvelopeState::Opened) {
      if (std::optional<boost::json::value> site = getSafeJSON(reply.text)) return site;
    }
    // Also after the third failure, so a call that never succeeds spends 900 ms in pauses.
    sleepPause(milliseconds(300));
  }
  return std::nullopt;
}

AutosaveOutcome postAutosave(const std::string& server, const std::string& tiket, const std::string& payload,
                             const Pause& pause) {
  return postUntilOk(
      server, payload, milliseconds(100), [&](const std::string& uid) { return autosavePath(uid, tiket, payload); },
      pause);
}

EnvelopedReply requestLogin(const std::string& server, const std::string& idLogin, const std::string& kvalid) {
  return getEnveloped(server, "?mod=login&idx=" + getSafeURI(idLogin) + "&kvalid=" + getSafeURI(kvalid),
                      kSmallReplyLimit);
}

std::optional<std::string> requestTicket(const std::string& server, const std::string& idLogin,
                                         const std::string& subject) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    EnvelopedReply reply = getEnveloped(server, "?mod=exam&idx=" + getSafeURI(idLogin) + "&mdx=" + getSafeURI(subject),
                                        kSmallReplyLimit);
    // compare(0, 4, ...) on a text shorter than four bytes compares only what is there and fails;
    // "REG-" alone yields an empty ticket.
    if (reply.state == EnvelopeState::Opened && reply.text.compare(0, 4, "REG-") == 0) return reply.text.substr(4);
    sleepPause(milliseconds(300));
  }
  return std::nullopt;
}

std::optional<std::string> requestQuestionSet(const std::string& server, const std::string& tiket) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    EnvelopedReply reply = getEnvelopedAt(server, kQuestionSetReplyLimit, [&](const std::string& uid) {
      return "?mod=exam&param=" + getSafeURI(tiket) + "&token=" + sha1Hex(uid + tiket) + "&uid=" + uid;
    });
    // Any text that opens is returned, whatever it says; the caller tells a word from a question
    // set.
    if (reply.state == EnvelopeState::Opened) return std::move(reply.text);
    sleepPause(milliseconds(300));
  }
  return std::nullopt;
}

bool postResult(const std::string& server, std::int32_t idPusat, const std::string& tiket,
                const std::string& payload, const std::string& res) {
  // Uses sleepPause directly and keeps only saved, dropping reached and reply.
  return postUntilOk(
             server, payload, milliseconds(300),
             [&](const std::string& uid) { return resultPath(uid, idPusat, tiket, payload, res); }, sleepPause)
      .saved;
}

bool postResultTry(const std::string& server, std::int32_t idPusat, const std::string& tiket,
                   const std::string& payload, const std::string& res, std::string& reply) {
  // No abort check, no pause and no "ok" test: true means status 200 whatever the reply says, and
  // the caller reads reply.
  return postPayload(
      server, payload, [&](const std::string& uid) { return resultPath(uid, idPusat, tiket, payload, res); }, reply);
}

AutosaveProof requestAutosaveProof(const std::string& server, const std::string& rsmTiket, const std::string& rsmIdx) {
  AutosaveProof proof;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // A fresh uid per try, returned beside the reply, which is not opened here.
    proof.uid = getRandomStr(8);
    proof.reply.clear();
    if (doSrvGet(server, "?mod=autosv&param=" + getSafeURI(rsmTiket) + "&idx=" + getSafeURI(rsmIdx) + "&uid=" + proof.uid,
                 kSmallReplyLimit, proof.reply) &&
        !proof.reply.empty()) {
      return proof;
    }
    // Cleared so that after three failures reply is empty while uid is the last try's.
    proof.reply.clear();
  }
  return proof;
}

std::string mediaUrl(const std::string& server, const std::string& platform, const std::string& bankdir,
                     const std::string& name) {
  const std::string base = "http://" + server;
  // Only name is escaped here; bankdir goes in as it is, so a name "a?b.png" gives
  // ".../resources/BANKDIR/a%3Fb.png".
  if (platform == "lunmar") return base + "/resources/" + bankdir + "/" + escapePathDelimiters(name);
  return base + "/?mod=resource&fdx=" + getSafeURI(bankdir) + "&mdx=" + getSafeURI(name);
}

bool requestMedia(const std::string& server, const std::string& platform, const std::string& bankdir,
                  const std::string& name, std::string& bytes) {
  return doSrvGet2(mediaUrl(server, platform, bankdir, name), kMediaReplyLimit, bytes);
}

}  // namespace common
