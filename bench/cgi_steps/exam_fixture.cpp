// Builds the web root of the page-step benchmark.
#include "bench/cgi_steps/exam_fixture.h"

#include "bench/support/sample_question_set.h"
#include "common/encode.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "webexec/shared/runtime.h"

#include <filesystem>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace benchsupport {
namespace {

// Each byte is the low eight bits of one generator draw, so the image files hold binary data
// rather than text.
std::string randomBytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Printable text of `size` bytes, like a minified script.
std::string randomText(std::mt19937& random, std::size_t size) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789(){};=+. ";
  std::string text(size, ' ');
  // The array's size less one leaves out its closing NUL, so every byte is one of the printable
  // characters.
  for (char& c : text) c = kChars[random() % (sizeof kChars - 1)];
  return text;
}

// resdata.bin of 200 entries, about 2 MB: the page, the 30 KB script and 198 images of 10 KB.
void packArchive(const std::string& webRoot, std::size_t scriptBytes) {
  // A fixed seed makes the archive's content the same on every run.
  std::mt19937 random(17);
  const fs::path page = fs::path(webRoot) / "bench-page";
  fs::create_directories(page / "js");
  fs::create_directories(page / "images");
  testsupport::writeFile((page / "index.html").string(), randomText(random, 2000));
  testsupport::writeFile((page / "js/app.js").string(), randomText(random, scriptBytes));
  // Together with index.html and app.js, these 198 images make the archive's 200 entries.
  for (int i = 1; i <= 198; ++i) {
    testsupport::writeFile((page / "images" / ("img" + std::to_string(i) + ".png")).string(),
                           randomBytes(random, 10240));
  }
  // The RESPACK program packs the folder with PATH cut down to /usr/bin:/bin. The loose folder is
  // then removed, so the script is reachable only through resdata.bin.
  auto packed = testsupport::runProcess({RESPACK, "--shift", "5A", page.string(), webRoot + "/resdata.bin"},
                                        {{"PATH", "/usr/bin:/bin"}});
  // A failed pack throws with respack's output, so the fixture is never built without its archive.
  if (packed.exitCode != 0) throw std::runtime_error("respack failed: " + packed.out);
  fs::remove_all(page);
}

}  // namespace

ExamFixture::ExamFixture() {
  root.writeIdentCache("TUK Bench", "key", "127.0.0.1:1", "dorvik");
  htdocs = root.webRoot() + "/win32/htdocs";
  // Overwriting keeps copy_file from throwing when the file is already there.
  fs::copy_file(TRIVIAL_CGI, htdocs + "/trivial.cgi", fs::copy_options::overwrite_existing);

  bigSet = makeSampleQuestionSet(190 * 1024);
  // All four sessions share one end, 36000 past getTickSec() at construction.
  const long long tfin = webexec::getTickSec() + 36000;
  smallExam = root.storeSession(120, "", "127.0.0.1", tfin);
  bareExam = root.storeSession(120, "", "127.0.0.1", tfin);
  runningExam = root.storeSession(120, bigSet, "127.0.0.1", tfin);
  savingExam = root.storeSession(120, makeSampleQuestionSet(1 << 30, 100), "127.0.0.1", tfin);
  std::string pload = "{";
  // The keys are every third question, q3 through q60: {"q3":"x2","q6":"x2",...,"q60":"x2"}. A
  // comma goes before every key but the first.
  for (int q = 1; q <= 20; ++q) pload += std::string(q > 1 ? "," : "") + "\"q" + std::to_string(q * 3) + "\":\"x2\"";
  saveBody = "postFlag=0&pload=" + common::getSafeURI(pload + "}");

  // The media file, mediaBytes of 'p', is written under tmp/jtcache for the media steps' cache
  // hit.
  testsupport::writeFile(root.webRoot() + "/tmp/jtcache/pola.png", std::string(mediaBytes, 'p'));
  mediaQuery = "fdx=q2/x0/gambar/pola.png";
  packArchive(root.webRoot(), assetBytes);
  assetQuery = "fdx=js/app.js";
}

// Each call stores `count` new sessions, with their end computed at that moment rather than at
// construction.
std::vector<std::string> ExamFixture::runningExams(int count) const {
  const long long tfin = webexec::getTickSec() + 36000;
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back(root.storeSession(120, bigSet, "127.0.0.1", tfin));
  return ids;
}

std::size_t ExamFixture::sessionFileBytes(const std::string& id) const {
  std::error_code error;
  // The error_code overload makes a missing session file yield 0 instead of throwing.
  const auto size = fs::file_size(root.sessionPath(id), error);
  return error ? 0 : static_cast<std::size_t>(size);
}

}  // namespace benchsupport
