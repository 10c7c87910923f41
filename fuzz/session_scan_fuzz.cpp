// The session text read without a JSON parser: whatever it accepts, the full parse accepts too
// and reads to the same record; its literals resolve as the parser resolves them; and the record
// it reads writes a text that it reads back to the same text.
#include "common/encode.h"
#include "common/profile.h"
#include "webexec/shared/json_text.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_codec.h"

#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool sameRecord(const webexec::SessionRecord& a, const webexec::SessionRecord& b) {
  return std::tie(a.hasil, a.id_sess, a.id_login, a.id_pusat, a.id_peserta, a.ip_addr, a.kdata, a.nama, a.rsm_csum,
                  a.rsm_idx, a.rsm_pair, a.rsm_tiket, a.rsm_soal, a.stt, a.tfin, a.tiket) ==
             std::tie(b.hasil, b.id_sess, b.id_login, b.id_pusat, b.id_peserta, b.ip_addr, b.kdata, b.nama, b.rsm_csum,
                      b.rsm_idx, b.rsm_pair, b.rsm_tiket, b.rsm_soal, b.stt, b.tfin, b.tiket) &&
         a.mpel.get() == b.mpel.get() && a.soal.get() == b.soal.get();
}

// A session's text with `inner` as the content of two of its literals, so that most inputs reach
// the whole reading.
std::string sessionAround(const std::string& inner) {
  return R"({"hasil":"a=1\r\n","id_sess":"","id_login":"P1","id_pusat":7,"id_peserta":-42,"ip_addr":"10.0.0.5",)"
         R"("kdata":"k","mpel":"[1]","nama":")" + inner + R"(","rsm_csum":"","rsm_idx":"","rsm_pair":"","rsm_tiket":"",)"
         R"("rsm_soal":"","soal":")" + inner + R"(","stt":120,"tfin":1700000000123,"tiket":"T1"})";
}

bool checkSession(const std::shared_ptr<const std::string>& text);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  common::profile().logSink = [](const std::string&) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);

  // The input as one literal's content.
  const std::string literal = "\"" + *text + "\"";
  if (webexec::scanJsonString(literal, 1) == literal.size() - 1) {
    const std::optional<boost::json::value> parsed = common::getSafeJSON(literal);
    check(parsed && parsed->is_string());
    const boost::json::string& resolved = parsed->as_string();
    check(webexec::unescapeJsonString(*text) == std::string_view(resolved.data(), resolved.size()));
  }

  checkSession(text);
  checkSession(std::make_shared<const std::string>(sessionAround(*text)));
  return 0;
}

namespace {

// Whatever the lazy reading accepts reads the same through the full parse and writes back stably.
bool checkSession(const std::shared_ptr<const std::string>& text) {
  webexec::SessionRecord lazy;
  if (!webexec::decodeSessionText(text, "id", lazy)) return false;
  const std::optional<boost::json::value> parsed = common::getSafeJSON(*text);
  check(parsed.has_value());
  webexec::SessionRecord full;
  webexec::decodeSessionJson(*parsed, "id", full);  // throws (and the fuzzer stops) on a refusal
  check(sameRecord(lazy, full));

  auto written = std::make_shared<const std::string>(webexec::encodeSessionJson(lazy));
  webexec::SessionRecord again;
  check(webexec::decodeSessionText(written, "id", again));
  check(webexec::encodeSessionJson(again) == *written);
  return true;
}

}  // namespace
