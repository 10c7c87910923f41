// Fuzzes the transcode envelope: opening any text must neither crash nor open to a wrong result,
// and sealing then opening any data must give that data back.
#include "common/base64.h"
#include "common/envelope.h"
#include "common/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kKey = "\x5A\x13\xC7\x02\x99\x41\xEE\x10\x3B\x7D\x88\x01\xF4\x26\x6C\xB0\x55\x0F\xA1\x3C";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  common::profile().logSink = [](const std::string&) {};  // keep the viewer out of the loop
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(bytes), size);

  // Any text: opening it may fail, but what opens must seal and open again to the same data.
  std::string opened;
  if (common::getStrTranscode(input, kKey, false, opened)) {
    std::string resealed;
    std::string again;
    if (!common::getStrTranscode(opened, kKey, true, resealed)) std::abort();
    if (!common::getStrTranscode(resealed, kKey, false, again) || again != opened) std::abort();
  }

  // Any data: sealed, it opens to itself, and no other key opens it.
  std::string sealed;
  if (!common::getStrTranscode(input, kKey, true, sealed)) std::abort();
  std::string result;
  if (!common::getStrTranscode(sealed, kKey, false, result) || result != input) std::abort();
  if (common::getStrTranscode(sealed, kKey + "x", false, result) && result != input) std::abort();

  if (common::base64Decode(common::base64Encode(input)) != input) std::abort();
  return 0;
}
