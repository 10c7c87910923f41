// Counting the boot file server's reports: status messages (data number 200) and IPC texts.
#include <gtest/gtest.h>

#include "console/core/boot_status.h"

namespace console {
namespace {

// Joins the labels as "OK Err Ping" with single spaces, so an empty ping label leaves a trailing
// space, as in "2 2 ".
std::string labels(const BootStatus& status) {
  const auto& l = status.labels();
  return (l.lblPXEOK + " " + l.lblPXEErr + " " + l.lblPXEPing).toStdString();
}

// For data number 200, a first byte of '1' counts a success and any other first byte, or none,
// counts a refusal. The rest, up to a zero byte, becomes the ping label.
TEST(BootCounters, StatusMessagesCountAndShowTheClient) {
  BootStatus status;
  struct Step {
    quint64 dataNumber;
    QByteArray data;
    const char* expected;
  } steps[] = {
      {200, QByteArray("1192.168.16.50\0", 15), "1 --- 192.168.16.50"},
      {200, "2192.168.16.51", "1 1 192.168.16.51"},
      {201, "1192.168.16.99", "1 1 192.168.16.51"},  // other data numbers change nothing
      {200, QByteArray("110.0.0.1\0junk", 14), "2 1 10.0.0.1"},  // read up to the zero byte
      {200, "", "2 2 "},  // empty text counts as refused
      {200, "x" + QByteArray(5000, 'y'), ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.data.left(40).toStdString());
    status.copyData(step.dataNumber, step.data);
    // An empty expected string skips the joined check for the long step; its 5000-character label
    // is checked below by size.
    if (*step.expected) {
      EXPECT_EQ(labels(status), step.expected);
    }
  }
  EXPECT_EQ(status.labels().lblPXEErr, "3");
  EXPECT_EQ(status.labels().lblPXEPing.size(), 5000);
}

// Here "TFTPD2" counts a success and "TFTPD1" a refusal. "TFTPD0" sets the ping label to the rest,
// even when empty. Lowercase, "TFTPD3", "TFTPD21" and "" change nothing.
TEST(BootCounters, IpcTextsCountOrSetTheClientOrAreIgnored) {
  BootStatus status;
  struct Step {
    QString text;
    const char* expected;
  } steps[] = {
      {"TFTPD2", "1 --- ---"}, {"TFTPD2", "2 --- ---"}, {"TFTPD0abc", "2 --- abc"},
      {"TFTPD3", "2 --- abc"}, {"TFTPD1", "2 1 abc"},   {"tftpd1", "2 1 abc"},
      {"TFTPD0", "2 1 "},      {"TFTPD21", "2 1 "},     {"", "2 1 "},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text.toStdString());
    status.ipcMessage(step.text);
    EXPECT_EQ(labels(status), step.expected);
  }
  // reset puts all three labels back to "---".
  status.reset();
  EXPECT_EQ(labels(status), "--- --- ---");
}

}  // namespace
}  // namespace console
