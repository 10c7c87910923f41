// The session file loader: opening the envelope, parsing the JSON and filling the record, on
// arbitrary file contents (sealed with the real key, so the fuzzer reaches the decoder).
#include "common/envelope.h"
#include "common/encode.h"
#include "common/keys.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_codec.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string key = common::defaultEnvelopeKeys().sessionFileKey;
  std::string input(reinterpret_cast<const char*>(data), size);
  // Half the inputs are taken as file contents, half as the JSON inside a valid envelope.
  std::string text = input;
  if (!input.empty() && (input[0] & 1) && !common::getStrTranscode(input.substr(1), key, true, text)) return 0;
  if (common::getStrTranscode(text, key, false, text)) {
    if (auto parsed = common::getSafeJSON(text)) {
      webexec::SessionRecord record;
      try {
        webexec::decodeSessionJson(*parsed, "00000000-0000-0000-0000-000000000000", record);
        std::string again = webexec::encodeSessionJson(record);
        (void)again;
      } catch (const webexec::SessionMemberError&) {
        // A missing member or one of the wrong type: the loader logs it and goes on.
      }
    }
  }
  return 0;
}
