// The media cache folder: whole files only, empty files passed over, failed stores leave nothing,
// and readers racing writers of the same name only ever see a complete file.
#include "tests/support/temp_folder.h"
#include "webexec/jtresource/media_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

using namespace jtresource;
namespace fs = std::filesystem;

namespace {

// The names of all entries are listed so the tests can check that no temporary file stays behind.
std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Two seeds give versions that differ at every byte, e.g. 'a' and 'k' are always 10 apart, so a
// mix of both equals neither.
std::string patterned(char seed, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 97);
  return bytes;
}

// storeCachedMedia's outcome: true when it stored the file.
bool stored(const std::string& folder, std::string_view name, std::string_view bytes) {
  std::error_code error;
  storeCachedMedia(folder, name, bytes, error);
  return !error;
}

}  // namespace

TEST(JtresourceMediaCache, StoredFileIsLoadedWholeAndNoTemporaryStays) {
  testsupport::TempFolder dir;
  const std::string folder = dir.path().string();
  EXPECT_FALSE(loadCachedMedia(folder, "pola.png"));
  // The length-taking constructor keeps the embedded zero byte, which a plain literal would cut
  // off. That makes 200007 bytes in all.
  const std::string bytes = std::string("\x89PNG\0\r\n", 7) + patterned('a', 200000);
  ASSERT_TRUE(stored(folder, "pola.png", bytes));
  EXPECT_EQ(loadCachedMedia(folder, "pola.png"), bytes);
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"pola.png"});
  // The stored file must be readable by others.
  EXPECT_EQ(fs::status(dir.path() / "pola.png").permissions() & fs::perms::others_read, fs::perms::others_read);
}

TEST(JtresourceMediaCache, EmptyOrUnreadableEntriesArePassedOver) {
  testsupport::TempFolder dir;
  const std::string folder = dir.path().string();
  dir.write("empty.png", "");
  fs::create_directory(dir.path() / "folder.png");
  // The link is created while its target is missing. It is still refused after the target is
  // written.
  fs::create_symlink(dir.path() / "target.png", dir.path() / "link.png");
  dir.write("target.png", "bytes");
  for (const char* name : {"empty.png", "folder.png", "link.png", "missing.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(loadCachedMedia(folder, name));
  }
  // An empty file is replaced by the next store.
  ASSERT_TRUE(stored(folder, "empty.png", "now whole"));
  EXPECT_EQ(loadCachedMedia(folder, "empty.png"), "now whole");
}

TEST(JtresourceMediaCache, FailedStoreLeavesNothingBehind) {
  testsupport::TempFolder dir;
  // A folder holding the file's name makes the store fail, and only that folder remains.
  fs::create_directory(dir.path() / "taken.png");
  EXPECT_FALSE(stored(dir.path().string(), "taken.png", "bytes"));
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"taken.png"});
  EXPECT_FALSE(stored((dir.path() / "no-such-folder").string(), "a.png", "bytes"));
  EXPECT_FALSE(fs::exists(dir.path() / "no-such-folder")) << "the cache folder is never created";
}

TEST(JtresourceMediaCache, ReadersRacingWritersSeeOnlyWholeFiles) {
  testsupport::TempFolder dir;
  const std::string folder = dir.path().string();
  // Each version is 3 << 20 = 3145728 bytes, so a write is not instant and a reader could catch it
  // part-way.
  const std::vector<std::string> versions = {patterned('a', 3 << 20), patterned('k', 3 << 20)};
  std::atomic<bool> writing{true};
  std::atomic<int> partial{0};
  std::atomic<int> seen{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (writing) {
        std::optional<std::string> got = loadCachedMedia(folder, "big.mp3");
        // Reads before the first store finds nothing are skipped, not counted.
        if (!got) continue;
        ++seen;
        // Any read equal to neither version is a torn file.
        if (*got != versions[0] && *got != versions[1]) ++partial;
      }
    });
  }
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (int round = 0; round < 10; ++round) EXPECT_TRUE(stored(folder, "big.mp3", versions[w]));
    });
  }
  for (auto& writer : writers) writer.join();
  // This is set only after all 20 stores finish. Readers may still make one more read.
  writing = false;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(partial.load(), 0) << "of " << seen.load() << " reads";
  // At least one hit is needed, or the race was never exercised.
  EXPECT_GT(seen.load(), 0);
  std::optional<std::string> final = loadCachedMedia(folder, "big.mp3");
  ASSERT_TRUE(final);
  EXPECT_TRUE(*final == versions[0] || *final == versions[1]);
  // After twenty overwrites, only the final file is left.
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"big.mp3"});
}
