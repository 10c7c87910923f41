// libFuzzer target for the asset archive reader: header, index and entry reading of arbitrary
// archive bytes, through the whole request handler. Input: one byte n, (n & 127) bytes of `fdx`
// (none when n has its top bit), then the archive.
#include "webexec/jtresdata/archivefile.h"
#include "webexec/jtresdata/archiveindex.h"
#include "webexec/jtresdata/assetname.h"
#include "webexec/jtresdata/handler.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// One scratch web root per fuzzing process, on tmpfs when there is one.
const std::string& webRoot() {
  static const std::string root = [] {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = (base / "fuzz-archive-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      std::abort();
    return pattern;
  }();
  return root;
}

void check(bool ok) {
  if (!ok)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::size_t fdxLength = std::min<std::size_t>(data[0] & 0x7F, size - 1);
  std::optional<std::string> fdx;
  if ((data[0] & 0x80) == 0)
    fdx.emplace(reinterpret_cast<const char*>(data) + 1, fdxLength);
  const std::string archiveBytes(reinterpret_cast<const char*>(data) + 1 + fdxLength,
                                 size - 1 - fdxLength);
  const std::string path = webRoot() + "/resdata.bin";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(archiveBytes.data(), static_cast<std::streamsize>(archiveBytes.size()));

  // The reader never hands out more than the file holds.
  jtresdata::ArchiveFile archive;
  std::error_code error;
  archive.open(path, error);
  check(!error);
  archive.readIndex(error);
  if (!error) {
    check(archive.indexText().size() + 6 <= archiveBytes.size());
    const std::string name = jtresdata::assetName(fdx);
    if (const auto value = jtresdata::findIndexValue(archive.indexText(), name)) {
      if (const auto place = jtresdata::parseEntryPlace(*value)) {
        const std::string body = archive.readEntry(*place, error);
        check(error || static_cast<std::int64_t>(body.size()) == place->length);
        check(body.size() + archive.indexText().size() + 6 <= archiveBytes.size());
      }
    }
  }

  // The handler answers whole bodies only, and nothing but 200, 404 and 500.
  const auto reply = jtresdata::handleRequest(fdx, webRoot(), [](const std::string&) {});
  if (reply) {
    check(reply->status == 200 || reply->status == 404 || reply->status == 500);
    check(reply->status == 200 || reply->body.empty());
    check(reply->body.size() <= archiveBytes.size());
  }
  return 0;
}
