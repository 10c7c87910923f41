// The TFTP engine on a free loopback port, driven by the test client: transfers with and without
// options, block number wrap-around, refusals, lost ACKs, bounded retries and parallel readers.
#include "tftpd/server.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <thread>

#include "test_support.h"
#include "tftp_test_client.h"

namespace tftpd {
namespace {

using namespace std::chrono_literals;
using test::ClientRequest;
using test::ClientResult;
using test::fetch;

// A server on 127.0.0.1 that serves the files of a temporary folder by their plain names.
class Engine : public testing::Test {
 protected:
  // Settings come by value, so the port and bind address set here never reach the caller's copy.
  void startServer(Settings settings = {}) {
    settings.port = 0;
    settings.bindAddress = INADDR_LOOPBACK;
    // A timeout of exactly 1000 ms is cut to 300 ms so lost-ACK cases recover quickly; any other
    // value, such as the 100 ms of the bounded-tries test, is kept.
    if (settings.timing.retransmitTimeout == 1000ms) settings.timing.retransmitTimeout = 300ms;
    // The callback opens the requested name below the folder and records the peer; a missing file
    // gives an invalid descriptor, which the server refuses as "Access to nothere denied".
    server = std::make_unique<Server>(settings, [this](std::string& name, const std::string& peer) {
      lastPeer = peer;
      return UniqueFd(::open((folder.path() / name).c_str(), O_RDONLY | O_CLOEXEC));
    });
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
  }
  void SetUp() override { startServer(); }

  // Waits until every transfer thread has ended (they end shortly after the last ACK).
  bool allTransfersEnded() {
    // Polls up to 200 times at 10 ms, about 2 s, before reporting threads still running.
    for (int i = 0; i < 200 && server->activeTransfers() != 0; ++i) std::this_thread::sleep_for(10ms);
    return server->activeTransfers() == 0;
  }

  testsupport::TempFolder folder;
  std::unique_ptr<Server> server;
  std::string lastPeer;
};

struct SizeCase {
  std::size_t size;
  OptionList options;
};

TEST_F(Engine, SendsFilesOfEverySizeWithAndWithoutOptions) {
  // 511, 512 and 513 bytes straddle one block: 512 needs an empty second block to end. With tsize
  // 0 the OACK carries the real size, and blksize 65464 sends 100000 bytes in two blocks.
  const SizeCase cases[] = {
      {0, {}}, {1, {}}, {511, {}}, {512, {}}, {513, {}}, {512 * 5, {}},
      {0, {{"blksize", "1468"}, {"tsize", "0"}}},
      {1468, {{"blksize", "1468"}, {"tsize", "0"}}},
      {1468 * 3 + 7, {{"blksize", "1468"}}},
      {100000, {{"blksize", "65464"}, {"tsize", "0"}}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.options.size() << " options");
    std::string content = test::patternBytes(c.size, static_cast<std::uint32_t>(c.size));
    folder.write("file", content);
    ClientResult result = fetch(server->port(), {.fileName = "file", .options = c.options});
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.data, content);
    // On loopback with no drops, any repeated block means a needless retransmission.
    EXPECT_EQ(result.repeats, 0u);
    if (c.options.empty()) {
      EXPECT_FALSE(result.oack) << "no options: no OACK";
      continue;
    }
    ASSERT_TRUE(result.oack);
    // Only tsize is checked, as its value depends on the file; other options are echoed as sent.
    for (const auto& [name, value] : *result.oack) {
      if (name == "tsize") {
        EXPECT_EQ(value, std::to_string(c.size));
      }
    }
  }
  // The callback receives the peer's bare address, without the port.
  EXPECT_EQ(lastPeer, "127.0.0.1");
  EXPECT_TRUE(allTransfersEnded());
}

TEST_F(Engine, NetasciiConvertsLineEndsAndLeavesOutTheSize) {
  folder.write("cfg", "line one\nline two\r\n");
  // The mixed-case mode checks that the mode name is matched without regard to case.
  ClientResult result = fetch(server->port(), {.fileName = "cfg", .mode = "NetASCII",
                                               .options = {{"tsize", "0"}, {"blksize", "8"}}});
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.data, std::string("line one\r\nline two\r\0\r\n", 22));
  // tsize is left out because the converted length differs from the file's: the 19 stored bytes
  // become 22 (10 for "line one\r\n", 8 for "line two", 4 for "\r\0\r\n").
  EXPECT_EQ(result.oack, (OptionList{{"blksize", "8"}}));
}

TEST_F(Engine, BlockNumbersRollOverPast65535) {
  // blksize 8 makes a 70001-block transfer out of half a megabyte.
  std::string content = test::patternBytes(8 * 70000 + 3);
  folder.write("big", content);
  ClientResult result = fetch(server->port(), {.fileName = "big", .options = {{"blksize", "8"}}});
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.blocks, 70001u);
  EXPECT_TRUE(result.numbersInOrder) << "block 65536 is numbered 0";
  EXPECT_EQ(result.data, content);
}

TEST_F(Engine, RefusedAndIllegalRequestsGetErrorPackets) {
  ClientResult missing = fetch(server->port(), {.fileName = "nothere"});
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(*missing.error, std::make_pair(std::uint16_t{2}, std::string("Access to nothere denied")));

  struct Case {
    const char* name;
    std::string packet;
    std::uint16_t code;
  };
  // Error code 2 refuses writes; code 4 answers an unknown mode, an RRQ with no terminating zeros
  // and an ACK that belongs to no transfer.
  const Case cases[] = {
      {"write request", test::makeRequest(Opcode::Wrq, "up", "octet"), 2},
      {"mail mode", test::makeRequest(Opcode::Rrq, "x", "mail"), 4},
      {"malformed", std::string("\0\1x", 3), 4},
      {"stray ACK", std::string("\0\4\0\1", 4), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sends one packet and returns the first reply, or an empty string when none comes.
    std::string reply = test::exchange(server->port(), c.packet);
    auto error = parseError({reply.data(), reply.size()});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->first, c.code);
  }
  // An error packet is never answered.
  EXPECT_EQ(test::exchange(server->port(), makeError(ErrorCode::NotDefined, "bye")), "");
}

TEST_F(Engine, LostAcksAreRecoveredByRetransmission) {
  std::string content = test::patternBytes(512 * 4 + 100);
  folder.write("file", content);
  // 512 * 4 + 100 bytes make five blocks, so block 5 is the last; block 0 is the ACK of the OACK
  // and needs an option to exist.
  const std::pair<int, OptionList> cases[] = {
      {0, {{"blksize", "512"}}},  // the ACK of the OACK
      {1, {}},                    // the first block's
      {3, {}},                    // a middle block's
      {5, {}},                    // the last block's
  };
  for (const auto& [block, options] : cases) {
    SCOPED_TRACE(block);
    ClientResult result = fetch(server->port(), {.fileName = "file", .options = options, .dropAckOf = block});
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.data, content);
    EXPECT_GE(result.repeats, 1u) << "the unacknowledged packet came again";
    EXPECT_TRUE(result.numbersInOrder);
  }
}

TEST_F(Engine, SilentClientGetsABoundedNumberOfTries) {
  server->stop();
  Settings settings;
  // Three tries at 100 ms apart fit well inside the client's 600 ms of silence.
  settings.timing = {.retransmitTimeout = 100ms, .maxTries = 3};
  startServer(settings);
  folder.write("file", test::patternBytes(2000));
  ClientResult result = fetch(server->port(), {.fileName = "file", .neverAck = true, .silenceMs = 600});
  // Only the first block is ever sent, since no ACK lets the transfer move on.
  EXPECT_EQ(result.blocks, 1u);
  EXPECT_EQ(result.repeats, 2u) << "sent three times in all";
  EXPECT_TRUE(allTransfersEnded());
}

TEST_F(Engine, TwoClientsReadOneFileAtOnce) {
  std::string content = test::patternBytes(512 * 300 + 9);
  folder.write("shared", content);
  ClientResult first, second;
  // Each fetch has its own socket and transfer thread, and the second uses 1024-byte blocks, so
  // the two read the same file at different offsets.
  std::thread a([&] { first = fetch(server->port(), {.fileName = "shared"}); });
  std::thread b([&] { second = fetch(server->port(), {.fileName = "shared", .options = {{"blksize", "1024"}}}); });
  a.join();
  b.join();
  EXPECT_EQ(first.data, content);
  EXPECT_EQ(second.data, content);
  EXPECT_TRUE(allTransfersEnded());
}

TEST_F(Engine, StopEndsRunningTransfers) {
  folder.write("file", test::patternBytes(4000));
  std::thread client([&] { fetch(server->port(), {.fileName = "file", .neverAck = true, .silenceMs = 300}); });
  // Waits up to 500 ms for the transfer to start; the client never acknowledges, so it stays open
  // until stop().
  for (int i = 0; i < 100 && server->activeTransfers() == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(server->activeTransfers(), 1u);
  server->stop();  // returns only once the transfer thread has been joined
  EXPECT_EQ(server->activeTransfers(), 0u);
  client.join();
}

}  // namespace
}  // namespace tftpd
