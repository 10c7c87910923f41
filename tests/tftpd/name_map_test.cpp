// Requested names to files in the boot folder, the command-line handle and the status text.
#include "tftpd/boot_server.h"
#include "tftpd/name_map.h"

#include <gtest/gtest.h>

namespace tftpd {
namespace {

// served is relative to the boot folder and empty for a refusal. rewritten is the requested name
// as mapRequestedName leaves it, with its slashes turned into backslashes.
struct NameCase {
  std::string requested;
  std::string served;  // relative to the boot folder; empty: refused
  std::string rewritten;
};

class NameMap : public testing::TestWithParam<NameCase> {};

TEST_P(NameMap, MapsIntoTheBootFolderOnly) {
  const NameCase& c = GetParam();
  std::string name = c.requested;
  auto path = mapRequestedName(name, "/srv/app/pxe");
  // The name is rewritten in place, so it is checked even for refused names.
  EXPECT_EQ(name, c.rewritten) << "the name the refusal text shows";
  if (c.served.empty()) {
    // The message is built only when this fails, which is when a path came back, so the
    // dereference prints the path that was wrongly served.
    EXPECT_FALSE(path) << *path;
    return;
  }
  ASSERT_TRUE(path);
  EXPECT_EQ(path->string(), "/srv/app/pxe/" + c.served);
}

// Leading folders and ".." parts never reach the served path: "../../x" gives x. Empty, ".", ".."
// and trailing-separator names are refused, except "pxelinux.cfg/", which serves default.
INSTANTIATE_TEST_SUITE_P(
    Names, NameMap,
    testing::ValuesIn(std::vector<NameCase>{
        {"pxelinux.0", "pxelinux.0", "pxelinux.0"},
        {"pxelinux.cfg/01-00-11-22-33-44-55", "default", "pxelinux.cfg\\01-00-11-22-33-44-55"},
        {"pxelinux.cfg/default", "default", "pxelinux.cfg\\default"},
        {"/pxelinux.cfg/default", "default", "\\pxelinux.cfg\\default"},
        {"/pxelinux.cfg/C0A80015", "C0A80015", "\\pxelinux.cfg\\C0A80015"},
        {"PXELINUX.CFG/C0A80015", "C0A80015", "PXELINUX.CFG\\C0A80015"},
        {"images/x86/vmlinuz", "vmlinuz", "images\\x86\\vmlinuz"},
        {"../../x", "x", "..\\..\\x"},
        {"C:boot.ini", "boot.ini", "C:boot.ini"},
        {"..\\..\\etc\\passwd", "passwd", "..\\..\\etc\\passwd"},
        {"", "", ""},
        {"..", "", ".."},
        {".", "", "."},
        {"images/", "", "images\\"},
        {"a/..", "", "a\\.."},
        {"pxelinux.cfg/", "default", "pxelinux.cfg\\"},
    }));

// A sign, a leading space, trailing letters or a value beyond 64 bits all give 0. A sixteen-digit
// number still comes back whole.
TEST(WindowHandle, OnlyAWholeDecimalNumberCounts) {
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"132456", 132456}, {"0", 0}, {"", 0}, {"abc", 0}, {"12ab", 0}, {"-5", 0}, {" 7", 0},
      {"99999999999999999999999", 0}, {"9007199254740991", 9007199254740991ull},
  };
  for (const auto& [text, handle] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseWindowHandle(text), handle);
  }
}

TEST(BootStatus, DigitThenAddressWithoutSeparator) {
  // The digit is 1 for true and 2 for false, followed by the address with nothing between: 1 + 12
  // characters is 13.
  EXPECT_EQ(bootStatusText(true, "192.168.0.21"), "1192.168.0.21");
  EXPECT_EQ(bootStatusText(true, "192.168.0.21").size(), 13u);
  EXPECT_EQ(bootStatusText(false, "10.0.0.1"), "210.0.0.1");
}

}  // namespace
}  // namespace tftpd
