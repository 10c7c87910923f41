// Base64 encoding in place from the end of the output buffer and appended to a text: the same
// text as the plain encoder for every remainder of three, and a buffer of the wrong size refused.
#include "common/base64.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Base64TailTest, MatchesThePlainEncoderForEveryRemainder) {
  for (const std::size_t size : {0, 1, 2, 3, 4, 5, 6, 7, 299, 300, 301, 302, 65537}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    std::string buffer(base64EncodedSize(size), '#');
    buffer.replace(buffer.size() - size, size, bytes);
    base64EncodeTail(buffer, size);
    EXPECT_EQ(buffer, base64Encode(bytes));
    EXPECT_EQ(base64Decode(buffer), bytes);
    std::string appended = "lead";
    base64EncodeAppend(appended, bytes);
    EXPECT_EQ(appended, "lead" + base64Encode(bytes));
  }
}

TEST(Base64TailTest, RefusesABufferOfTheWrongSize) {
  std::string buffer(8, 'x');
  EXPECT_THROW(base64EncodeTail(buffer, 7), std::invalid_argument);
  EXPECT_EQ(buffer, "xxxxxxxx");
}

}  // namespace
}  // namespace common
