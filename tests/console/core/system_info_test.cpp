// The information page's facts: the Windows name table, the red limits, and the Linux sources.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/core/system_info.h"

namespace {

TEST(WindowsName, Table) {
  struct Case {
    int major, minor;
    const char* currentVersion;
    const char* build;
    const char* name;
  };
  // 6.2 is told apart by CurrentVersion and build. Only exactly "6.3" with a numeric build of at
  // least 10240 reports Windows 10. "6.30", "abc", build 10239 or empty fields stay Windows 8.
  // Pairs outside the table, such as 10.1 or 5.3, give the fallback passed last, "---".
  const Case cases[] = {
      {4, 0, "", "", "Windows 95"},         {4, 10, "", "", "Windows 98"},
      {4, 90, "", "", "Windows ME"},        {5, 0, "", "", "Windows 2000"},
      {5, 1, "", "", "Windows XP"},         {5, 2, "", "", "Windows XP (64 bit)"},
      {6, 0, "", "", "Windows Vista"},      {6, 1, "", "", "Windows 7"},
      {6, 2, "6.2", "9200", "Windows 8"},   {6, 2, "6.3", "9600", "Windows 8"},
      {6, 2, "6.3", "10239", "Windows 8"},  {6, 2, "6.3", "10240", "Windows 10"},
      {6, 2, "6.30", "10240", "Windows 8"}, {6, 2, "6.3", "abc", "Windows 8"},
      {6, 2, "", "", "Windows 8"},          {6, 3, "6.3", "10240", "Windows 8.1"},
      {10, 0, "", "", "Windows 10"},        {10, 1, "", "", "---"},
      {5, 3, "", "", "---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " " << c.currentVersion << " "
                                    << c.build);
    EXPECT_EQ(console::windowsName(c.major, c.minor, c.currentVersion, c.build, "---"), c.name);
  }
}

TEST(RedLimits, TwoGibibytesOfMemoryAndTenOfSpaceAreEnough) {
  // 2147483648 bytes is 2 GiB and 10737418240 is 10 GiB. One byte less is low. -1 (an unknown
  // size) also counts as low.
  EXPECT_FALSE(console::isLowMemory(2147483648LL));
  EXPECT_TRUE(console::isLowMemory(2147483647LL));
  EXPECT_TRUE(console::isLowMemory(-1));
  EXPECT_FALSE(console::isLowSpace(10737418240LL));
  EXPECT_TRUE(console::isLowSpace(10737418239LL));
  EXPECT_TRUE(console::isLowSpace(-1));
}

TEST(LinuxFacts, ReadFromTheirFiles) {
  QTemporaryDir dir;
  auto write = [&](const char* name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return dir.filePath(name);
  };
  const QString cpu = write("cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                       "model name\t: Intel(R) Core(TM) i5 CPU @ 2.00GHz\n\n"
                                       "processor\t: 1\nmodel name\t: second\n");
  // The value after the tab and colon of the first "model name" line is used, and the second
  // processor's line is ignored. A missing file gives an empty string.
  EXPECT_EQ(console::cpuDescription(cpu), "Intel(R) Core(TM) i5 CPU @ 2.00GHz");
  EXPECT_EQ(console::cpuDescription(dir.filePath("none")), "");

  // Without memory blocks MemTotal counts; with them the installed size does (2 GiB exactly,
  // although the kernel's reservations leave MemTotal below it).
  const QString noBlocks = dir.filePath("no-blocks");
  const QString mem = write("meminfo", "MemTotal:        2000000 kB\nMemFree: 1 kB\n");
  // MemTotal is in kB and is multiplied by 1024: 2000000 × 1024 = 2048000000. A MemTotal that is
  // not a number gives -1.
  EXPECT_EQ(console::installedMemory(mem, noBlocks), 2048000000LL);
  EXPECT_EQ(console::installedMemory(write("bad", "MemTotal: lots\n"), noBlocks), -1);
  QDir(dir.path()).mkpath("blocks/memory0");
  QDir(dir.path()).mkpath("blocks/memory1");
  QDir(dir.path()).mkpath("blocks/memory2");
  // block_size_bytes is hexadecimal: 0x40000000 is 1073741824 bytes (1 GiB).
  write("blocks/block_size_bytes", "40000000\n");
  write("blocks/memory0/online", "1\n");
  write("blocks/memory1/online", "1\n");
  write("blocks/memory2/online", "0\n");
  // Only blocks whose online file holds 1 are counted. memory0 and memory1 count and memory2 does
  // not, so 2 × 1 GiB = 2147483648, which beats MemTotal.
  EXPECT_EQ(console::installedMemory(mem, dir.filePath("blocks")), 2147483648LL);

  // PRETTY_NAME wins over NAME, with its quotes removed. NAME is used when PRETTY_NAME is absent,
  // and a missing file gives "Linux".
  EXPECT_EQ(console::osName(write("os1", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n")),
            "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(console::osName(write("os2", "NAME=Alpine\n")), "Alpine");
  EXPECT_EQ(console::osName(dir.filePath("none")), "Linux");
  // osBuild reads the running system, so only a non-empty result can be checked.
  EXPECT_FALSE(console::osBuild().isEmpty());
}

}  // namespace
