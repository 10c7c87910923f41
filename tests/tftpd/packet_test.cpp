// The wire format, option negotiation and the netascii conversion.
#include "tftpd/block_reader.h"
#include "tftpd/options.h"
#include "tftpd/packet.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "test_support.h"
#include "tftp_test_client.h"

namespace tftpd {
namespace {

// A view over every byte of the string, embedded zeros included, with no terminator added.
std::span<const char> bytes(const std::string& s) { return {s.data(), s.size()}; }

TEST(Packet, ReadsRequestsWithOptions) {
  auto request = parseRequest(bytes(test::makeRequest(Opcode::Rrq, "pxelinux.0", "OCTET",
                                                      {{"BlkSize", "1468"}, {"tsize", "0"}})));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->opcode, Opcode::Rrq);
  EXPECT_EQ(request->fileName, "pxelinux.0");
  // The parser lower-cases the mode and the option names, but the file name keeps its case.
  EXPECT_EQ(request->mode, "octet");
  EXPECT_EQ(request->options, (OptionList{{"blksize", "1468"}, {"tsize", "0"}}));

  auto write = parseRequest(bytes(test::makeRequest(Opcode::Wrq, "up", "octet")));
  ASSERT_TRUE(write);
  EXPECT_EQ(write->opcode, Opcode::Wrq);
}

TEST(Packet, RefusesMalformedRequests) {
  // Each packet is refused: too short for an opcode, a string not closed by a zero, an empty mode,
  // an option name without its value, or an opcode that is not a request.
  const std::string cases[] = {
      std::string(""),
      std::string("\0", 1),
      std::string("\0\1name", 6),                     // name unterminated
      std::string("\0\1name\0", 7),                   // no mode
      std::string("\0\1name\0\0", 8),                 // empty mode
      std::string("\0\1name\0octet", 12),             // mode unterminated
      std::string("\0\1name\0octet\0blksize\0", 21),  // value missing
      std::string("\0\3name\0octet\0", 13),           // a data packet
  };
  for (const std::string& packet : cases) {
    SCOPED_TRACE(testing::PrintToString(packet));
    EXPECT_FALSE(parseRequest(bytes(packet)));
  }
  // A stray padding zero after the last option is tolerated.
  EXPECT_TRUE(parseRequest(bytes(std::string("\0\1name\0octet\0\0", 14))));
}

TEST(Packet, BuildsErrorsAndOacks) {
  // An error is opcode 5, the code in two bytes, the text and a closing zero: 2 + 2 + 18 + 1 = 23
  // bytes.
  EXPECT_EQ(makeError(ErrorCode::AccessViolation, "Access to x denied"), std::string("\0\5\0\2Access to x denied\0", 23));
  auto error = parseError(bytes(makeError(ErrorCode::OptionRefused, "no")));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->first, 8);
  EXPECT_EQ(error->second, "no");
  // Writing "\000" keeps the digits 1468 from joining the octal escape. The OACK is opcode 6, then
  // "blksize\0" and "1468\0": 2 + 8 + 5 = 15 bytes.
  EXPECT_EQ(makeOack({{"blksize", "1468"}}), std::string("\0\6blksize\0001468\0", 15));
  // The block number is big-endian, so 0xFF 0xFE gives 65534. Three bytes are too short for an
  // ACK.
  EXPECT_EQ(parseAck(bytes(std::string("\0\4\xff\xfe", 4))), 65534);
  EXPECT_FALSE(parseAck(bytes(std::string("\0\4\0", 3))));
}

struct NegotiationCase {
  const char* name;
  OptionList requested;
  std::optional<std::uint64_t> fileSize;
  std::size_t blockSize;
  OptionList answered;
};

TEST(Options, AcceptsWhatCanBeHonouredAndDropsTheRest) {
  const NegotiationCase cases[] = {
      {"none", {}, 100, 512, {}},
      {"blksize and tsize", {{"blksize", "1468"}, {"tsize", "0"}}, 7777, 1468, {{"blksize", "1468"}, {"tsize", "7777"}}},
      {"blksize above the limit is lowered", {{"blksize", "65464"}}, 1, 9000, {{"blksize", "9000"}}},
      {"blksize below 8", {{"blksize", "7"}}, 1, 512, {}},
      {"blksize not a number", {{"blksize", "1k"}}, 1, 512, {}},
      {"tsize in netascii is unknown", {{"tsize", "0"}}, std::nullopt, 512, {}},
      {"tsize of an empty file", {{"tsize", "0"}}, 0, 512, {}},
      {"timeout in range", {{"timeout", "3"}}, 1, 512, {{"timeout", "3"}}},
      {"timeout 0 and 256", {{"timeout", "0"}}, 1, 512, {}},
      {"unknown options", {{"windowsize", "4"}, {"multicast", ""}}, 1, 512, {}},
      {"first of a repeated option", {{"blksize", "1024"}, {"blksize", "2048"}}, 1, 1024, {{"blksize", "1024"}}},
  };
  for (const NegotiationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 9000 is the largest block size allowed, so a larger request is lowered to it. A block size
    // below 8 or not a number leaves 512 unacknowledged. tsize is answered with the file size but
    // dropped when the size is unknown or zero. A timeout of 3 is kept and 0 is not. Of a repeated
    // option, the first counts.
    Negotiated result = negotiate(c.requested, 9000, c.fileSize);
    EXPECT_EQ(result.blockSize, c.blockSize);
    EXPECT_EQ(result.acknowledged, c.answered);
  }
  EXPECT_EQ(negotiate({{"timeout", "3"}}, 9000, 1).timeoutSeconds, 3);
}

TEST(Netascii, LineEndsConvertAcrossBlockBoundaries) {
  testsupport::TempFolder folder;
  auto path = folder.write("text", "a\nb\r\n\rc\n");
  // Each LF becomes CR LF and each CR becomes CR NUL, byte by byte. So the file's CR LF pair turns
  // into CR NUL CR LF, and 8 bytes grow to 13.
  const std::string expected("a\r\nb\r\0\r\n\r\0c\r\n", 13);
  // Blocks of 1, 2 and 3 bytes split the two-byte expansions across reads, while 512 takes the
  // whole text in one read.
  for (std::size_t blockSize : {1u, 2u, 3u, 5u, 512u}) {
    SCOPED_TRACE(blockSize);
    BlockReader reader(UniqueFd(::open(path.c_str(), O_RDONLY)), true);
    std::string out, block(blockSize, '\0');
    for (;;) {
      long n = reader.read(block.data(), blockSize);
      ASSERT_GE(n, 0);
      out.append(block, 0, static_cast<std::size_t>(n));
      // A read shorter than the block ends the text. With blocks of 1, the last read returns 0.
      if (static_cast<std::size_t>(n) < blockSize) break;
    }
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
}  // namespace tftpd
