// Real TFTP clients against the boot file server on a loopback port: curl (with and without
// options, octet and netascii) and the tftp-hpa client (plain RFC 1350).
#include "tests/support/files.h"
#include "tftpd/boot_server.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tftpd {
namespace {

namespace winmsg = platform::winmsg;
using namespace std::string_literals;

// The stored text has both a bare \n and a \r\n line end, so both netascii rules are exercised by
// one file.
const std::string kText = "DEFAULT menu\nLABEL one\r\n  KERNEL vmlinuz\n";
// Netascii turns each \n into \r\n and each lone \r into \r\0, so the stored \r\n becomes
// \r\0\r\n; the s suffix keeps the embedded \0, where a plain C string would end.
const std::string kTextNetascii = "DEFAULT menu\r\nLABEL one\r\0\r\n  KERNEL vmlinuz\r\n"s;

class RealClients : public testing::Test {
 protected:
  void SetUp() override {
    // The console has gone: the server serves and sends no messages.
    handle = winmsg::Window::create()->handle();
    // The window made above is a temporary destroyed at the end of its statement, so handle names
    // a window that no longer exists.
    Settings settings;
    // Port 0 lets the server take a free port; url() and tftp() read the real one back through
    // port().
    settings.port = 0;
    settings.bindAddress = INADDR_LOOPBACK;
    server = std::make_unique<BootServer>(handle, folder.path() / "pxe", settings);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
  }

  std::string url(const std::string& name) const {
    return "tftp://127.0.0.1:" + std::to_string(server->port()) + "/" + name;
  }
  // The one file every client writes into, shared by all cases of a test.
  std::filesystem::path output() const { return folder.path() / "out"; }

  // curl's exit status; the received file is at output().
  int curl(const std::string& name, const std::string& flags) {
    // Removing the last case's output keeps a failed transfer from passing on a file left behind.
    std::filesystem::remove(output());
    // Single quotes keep the path and the URL, ';' included, as one shell word each; --max-time 30
    // bounds a stalled transfer.
    return test::runCommand("curl -sS --max-time 30 " + flags + " -o '" + output().string() + "' '" + url(name) + "'");
  }
  // tftp-hpa's messages; the received file is at output().
  std::string tftp(const std::string& name, const std::string& mode) {
    std::filesystem::remove(output());
    std::filesystem::path log = folder.path() / "log";
    // Running from the folder puts tftp-hpa's file "out" at output(); both output streams go to
    // log, so an empty return means the client printed nothing.
    test::runCommand("cd '" + folder.path().string() + "' && tftp -m " + mode + " 127.0.0.1 " +
                     std::to_string(server->port()) + " -c get '" + name + "' out > log 2>&1");
    return testsupport::readFile(log);
  }

  testsupport::TempFolder folder;
  winmsg::Handle handle = 0;
  std::unique_ptr<BootServer> server;
};

struct CurlCase {
  const char* name;
  std::size_t size;
  std::string flags;
};

TEST_F(RealClients, CurlOctetWithAndWithoutOptions) {
  if (!test::haveProgram("curl")) GTEST_SKIP() << "curl is not installed";
  // 0 and 512 bytes end on an empty block; 1468 * 20 + 1 leaves a one-byte 21st block; 1468 * 4
  // fills four blocks exactly, so an empty fifth ends it; 8 * 66000 + 5 needs 66001 blocks, past
  // 65535.
  const CurlCase cases[] = {
      {"0 bytes, no options", 0, "--tftp-no-options"},
      {"512 bytes, no options", 512, "--tftp-no-options"},
      {"0 bytes, tsize", 0, ""},
      {"512 bytes, tsize", 512, ""},
      {"blksize 1468 and tsize", 1468 * 20 + 1, "--tftp-blksize 1468"},
      {"blksize 1468, exact blocks", 1468 * 4, "--tftp-blksize 1468"},
      {"over 65535 blocks (blksize 8)", 8 * 66000 + 5, "--tftp-blksize 8"},
  };
  for (const CurlCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content = test::patternBytes(c.size, static_cast<std::uint32_t>(c.size) + 3);
    folder.write("pxe/file.bin", content);
    EXPECT_EQ(curl("file.bin", c.flags), 0);
    EXPECT_EQ(testsupport::readFile(output()), content);
  }
}

TEST_F(RealClients, CurlNetasciiGetsConvertedLineEnds) {
  if (!test::haveProgram("curl")) GTEST_SKIP() << "curl is not installed";
  folder.write("pxe/default", kText);
  for (const std::string flags : {"", "--tftp-no-options"}) {
    SCOPED_TRACE(flags);
    // The ;mode=netascii suffix makes curl ask for netascii; the server answers this pxelinux.cfg
    // name with pxe/default, and curl keeps the converted bytes as they arrived.
    EXPECT_EQ(curl("pxelinux.cfg/C0A80015;mode=netascii", flags), 0);
    EXPECT_EQ(testsupport::readFile(output()), kTextNetascii);
  }
}

TEST_F(RealClients, CurlReportsARefusedRead) {
  if (!test::haveProgram("curl")) GTEST_SKIP() << "curl is not installed";
  EXPECT_EQ(curl("missing.0", ""), 69) << "curl's code for a TFTP access violation";
}

TEST_F(RealClients, TftpHpaOctetAndNetascii) {
  if (!test::haveProgram("tftp")) GTEST_SKIP() << "the tftp-hpa client is not installed";
  // 512 bytes fill one block, so an empty second block ends that transfer; 5000 bytes take ten
  // blocks.
  for (std::size_t size : {0u, 512u, 5000u}) {
    SCOPED_TRACE(size);
    std::string content = test::patternBytes(size, 9);
    folder.write("pxe/pxelinux.0", content);
    EXPECT_EQ(tftp("pxelinux.0", "octet"), "");
    EXPECT_EQ(testsupport::readFile(output()), content);
  }
  // The client turns netascii back into local line ends: the file arrives as stored.
  folder.write("pxe/default", kText);
  EXPECT_EQ(tftp("pxelinux.cfg/default", "netascii"), "");
  EXPECT_EQ(testsupport::readFile(output()), kText);
}

TEST_F(RealClients, TftpHpaOverBlockNumberWrap) {
  if (!test::haveProgram("tftp")) GTEST_SKIP() << "the tftp-hpa client is not installed";
  // 65600 blocks of 512 bytes and a short one: block numbers pass 65535 to 0.
  std::string content = test::patternBytes(512 * 65600 + 100, 4);
  folder.write("pxe/big.img", content);
  EXPECT_EQ(tftp("images/big.img", "octet"), "");
  // EXPECT_TRUE on == prints only the message on failure instead of two strings of some 33 MB.
  EXPECT_TRUE(testsupport::readFile(output()) == content) << "the received file differs";
}

TEST_F(RealClients, TftpHpaShowsTheRefusalText) {
  if (!test::haveProgram("tftp")) GTEST_SKIP() << "the tftp-hpa client is not installed";
  // The refusal text shows the requested slash as a backslash, and tftp-hpa prints it after error
  // code 2.
  EXPECT_EQ(tftp("boot/missing.0", "octet"), "Error code 2: Access to boot\\missing.0 denied\n");
}

}  // namespace
}  // namespace tftpd
