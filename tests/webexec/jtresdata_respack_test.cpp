// The archive packer (tools/respack) run as a program: what it packs, the handler serves back.
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"
#include "tests/webexec/jtresdata_fixture.h"
#include "webexec/jtresdata/handler.h"

#include <gtest/gtest.h>

#ifndef OVL_RESPACK_PROGRAM
#error "the build passes the path of respack"
#endif

namespace {

using namespace jtresdata_test;
using testsupport::writeFile;

// The packer's path is put in front of the arguments, as the first element of the command.
testsupport::ProcessResult pack(std::vector<std::string> args) {
  args.insert(args.begin(), OVL_RESPACK_PROGRAM);
  return testsupport::runProcess(args, {});
}

// The handler is called directly, without the CGI. A sound archive logs nothing, so any log line
// fails the test.
std::optional<jtresdata::AssetReply> serve(const std::filesystem::path& webRoot,
                                            const std::optional<std::string>& fdx) {
  return jtresdata::handleRequest(fdx, webRoot.string(), [](const std::string& line) {
    ADD_FAILURE() << "unexpected log line " << line;
  });
}

TEST(JtresdataRespack, PackedFolderIsServedBackWithAnyShift) {
  testsupport::TempFolder dir;
  const auto folder = dir.path() / "page";
  const std::vector<Entry> files = {{"index.html", "<html></html>"},
                                    {"CSS/Main.css", "body{}"},
                                    {"js/app.js", patternBytes(3000, 9)},
                                    {"images/deep/logo.png", patternBytes(1025, 4)},
                                    {"js/empty.js", ""}};
  for (const auto& f : files)
    writeFile(folder / f.name, f.content);

  // A lower-case shift argument is accepted, but the header stores it in upper case, as the check
  // below shows.
  for (const char* shift : {"00", "FF", "5a"}) {
    SCOPED_TRACE(shift);
    // Each shift gets its own web root, so no archive is reused.
    const auto webRoot = dir.path() / (std::string("root") + shift);
    std::filesystem::create_directories(webRoot);
    const auto run = pack({"--shift", shift, folder.string(), (webRoot / "resdata.bin").string()});
    ASSERT_EQ(run.exitCode, 0);

    // The header's last two characters hold the shift.
    const std::string header = testsupport::readFile(webRoot / "resdata.bin").substr(0, 6);
    EXPECT_EQ(header.substr(4), std::string(shift) == "5a" ? "5A" : shift);

    for (const auto& f : files) {
      // Names are requested with a leading slash and in their original case, e.g. "/CSS/Main.css".
      // assetName lowers that, and index lookup ignores case.
      const auto reply = serve(webRoot, "/" + f.name);
      ASSERT_TRUE(reply.has_value()) << f.name;
      EXPECT_EQ(reply->status, 200) << f.name;
      EXPECT_EQ(reply->body, f.content) << f.name;
    }
    // With no fdx the handler serves index.html.
    EXPECT_EQ(serve(webRoot, std::nullopt)->body, "<html></html>");
    EXPECT_FALSE(std::filesystem::exists(webRoot / "resdata.bin.part"));
  }
}

// For every refused input the packer must exit non-zero and leave no resdata.bin. "a.css" and
// "A.css" collide once lowered. An '=' in a name would end the index key early. The shift must be
// exactly two hex digits.
TEST(JtresdataRespack, RefusesWhatAnArchiveCannotHold) {
  struct Case {
    const char* label;
    std::vector<Entry> files;
    std::vector<std::string> extraArgs;
  };
  const std::vector<Case> cases = {
      {"no index.html", {{"js/app.js", "x"}}, {}},
      {"names that meet in lower case", {{"index.html", "x"}, {"a.css", "1"}, {"A.css", "2"}}, {}},
      {"name with =", {{"index.html", "x"}, {"a=b.css", "1"}}, {}},
      {"shift of one digit", {{"index.html", "x"}}, {"--shift", "5"}},
      {"shift not hex", {{"index.html", "x"}}, {"--shift", "+5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::TempFolder dir;
    for (const auto& f : c.files)
      writeFile(dir.path() / "page" / f.name, f.content);
    auto args = c.extraArgs;
    args.push_back((dir.path() / "page").string());
    args.push_back((dir.path() / "resdata.bin").string());
    EXPECT_NE(pack(args).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "resdata.bin"));
  }
}

}  // namespace
