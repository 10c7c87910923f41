// taskkill's command line and its choice of processes from a process-table snapshot.
#include <gtest/gtest.h>

#include "platform/taskkill/options.h"
#include "platform/taskkill/selection.h"

namespace tk = platform::taskkill;

namespace {

// Expected parse of args; when error is true, only whether an error is reported gets checked, and
// the other fields go unused.
struct OptionsCase {
  std::vector<std::string> args;
  std::vector<std::string> imageNames;
  std::vector<std::string> filterNames;
  bool tree;
  bool force;
  bool error;
};

// Switches start with / or - in any letter case, and repeated /IM values add up in order. /FI
// takes only "imagename eq <name>", with spaces trimmed around the name but kept inside it. A bare
// name, a switch without its value, or a command line with no name at all is an error.
TEST(TaskkillOptions, AcceptsTheWindowsFormsInAnyCase) {
  const OptionsCase cases[] = {
      {{"/IM", "ovl_dhcp.exe", "/T", "/F"}, {"ovl_dhcp.exe"}, {}, true, true, false},
      {{"/im", "a.exe", "/t", "/f"}, {"a.exe"}, {}, true, true, false},
      {{"-Im", "a.exe", "-F"}, {"a.exe"}, {}, false, true, false},
      {{"/fi", "imagename eq lighttpd-jtweb.exe"}, {}, {"lighttpd-jtweb.exe"}, false, false, false},
      {{"/FI", "IMAGENAME EQ  lighttpd-jtweb.exe ", "/f"}, {}, {"lighttpd-jtweb.exe"}, false, true, false},
      {{"/fi", "imagename eq my prog.exe"}, {}, {"my prog.exe"}, false, false, false},
      {{"/IM", "a.exe", "/IM", "b.exe"}, {"a.exe", "b.exe"}, {}, false, false, false},
      // Errors: nothing to match, unknown switch, missing value, a filter we do not know.
      {{}, {}, {}, false, false, true},
      {{"/F"}, {}, {}, false, true, true},
      {{"/IM", "a.exe", "/X"}, {"a.exe"}, {}, false, false, true},
      {{"/IM"}, {}, {}, false, false, true},
      {{"a.exe"}, {}, {}, false, false, true},
      {{"/fi", "imagename ne a.exe"}, {}, {}, false, false, true},
      {{"/fi", "pid eq 12"}, {}, {}, false, false, true},
      {{"/fi", "imagename eq"}, {}, {}, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    tk::ParseResult parsed = tk::parseOptions(c.args);
    // An empty error string means the parse succeeded; the message is printed when the expectation
    // fails.
    EXPECT_EQ(!parsed.error.empty(), c.error) << parsed.error;
    if (c.error) continue;
    EXPECT_EQ(parsed.options.imageNames, c.imageNames);
    EXPECT_EQ(parsed.options.filterNames, c.filterNames);
    EXPECT_EQ(parsed.options.tree, c.tree);
    EXPECT_EQ(parsed.options.force, c.force);
  }
}

// Keeps the order selectTargets returns, so the cases below check order as well as membership.
std::vector<pid_t> pidsOf(const std::vector<tk::Target>& targets) {
  std::vector<pid_t> pids;
  for (const auto& target : targets) pids.push_back(target.process.pid);
  return pids;
}

// A small tree: 10 "lighttpd-jtweb.exe" with children 11 (sh) and 12 (cgi), 11 with child 13;
// look-alike names beside it; 30 is taskkill itself.
const std::vector<tk::ProcessInfo> kTable = {
    {1, 0, 1, "init"},
    {10, 1, 5, "lighttpd-jtweb.exe"},
    {11, 10, 6, "sh"},
    {12, 10, 6, "jtproc.cgi"},
    {13, 11, 7, "sleep"},
    {20, 1, 8, "lighttpd-jtweb.exe.old"},
    {21, 1, 8, "lighttpd-jtweb"},
    {22, 1, 8, "xlighttpd-jtweb.exe"},
    {23, 1, 8, "LIGHTTPD-JTWEB.EXE"},
    {24, 1, 8, ""},
    {30, 1, 9, "lighttpd-jtweb.exe"},
};

// Pid 30 is passed as taskkill's own pid, so it is never chosen though its name matches. 23
// matches because case is ignored, while 20, 21 and 22 differ in length or prefix. With /T, 13 is
// taken as a grandchild of 10 through 11.
TEST(TaskkillSelection, ChoosesTheNamedProcessesAndWithTreeTheirDescendants) {
  struct Case {
    std::vector<std::string> args;
    std::vector<pid_t> expected;
  };
  const Case cases[] = {
      // Names compare without letter case, as on Windows; look-alikes and taskkill stay.
      {{"/IM", "lighttpd-jtweb.exe"}, {10, 23}},
      {{"/IM", "lighttpd-jtweb.exe", "/T"}, {10, 11, 12, 13, 23}},
      {{"/fi", "imagename eq lighttpd-jtweb.exe", "/f"}, {10, 23}},
      {{"/IM", "jtproc.cgi", "/IM", "sleep"}, {12, 13}},
      // /IM and /FI together: both must match.
      {{"/IM", "sleep", "/fi", "imagename eq sh"}, {}},
      {{"/IM", "ovl_dhcp.exe", "/T", "/F"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto parsed = tk::parseOptions(c.args);
    ASSERT_TRUE(parsed.error.empty());
    EXPECT_EQ(pidsOf(tk::selectTargets(kTable, parsed.options, 30)), c.expected);
  }
}

// matchedAncestor is 0 for a process matched by its own name; for a descendant it is the matched
// process above it, so 13, a child of 11, names 10.
TEST(TaskkillSelection, DescendantsNameTheirMatchedAncestor) {
  auto parsed = tk::parseOptions({"/IM", "lighttpd-jtweb.exe", "/T"});
  auto targets = tk::selectTargets(kTable, parsed.options, 30);
  // Five targets: 10, its three descendants and 23.
  ASSERT_EQ(targets.size(), 5u);
  EXPECT_EQ(targets[0].matchedAncestor, 0);
  EXPECT_EQ(targets[3].process.pid, 13);
  EXPECT_EQ(targets[3].matchedAncestor, 10);
}

}  // namespace
