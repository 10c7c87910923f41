// A slot table that a test fills by hand, seen through the monitor's read-only view.
#pragma once

#include <QList>

#include <functional>

#include "console/core/jtw_slot.h"

namespace console::testing {

class FakeSlotTable : public JtwSlotView {
 public:
  explicit FakeSlotTable(int size = 0) : entries(size) {}

  // Puts a participant into entry `index` (growing the table when needed).
  TJTWSlot& fill(int index, qint32 stt, const QString& ip, const QString& nama,
                 const QString& login, const QDateTime& fileTime) {
    if (index >= entries.size()) entries.resize(index + 1);
    TJTWSlot& entry = entries[index];
    entry.key = QStringLiteral("sess%1").arg(index);
    entry.stt = stt;
    entry.ip_addr = ip;
    entry.nama = nama;
    entry.id_login = login;
    entry.fileTime = fileTime;
    return entry;
  }
  void clear(int index) { entries[index] = TJTWSlot{}; }

  int getJTWCount() const override {
    if (onCount) onCount();
    return static_cast<int>(entries.size());
  }
  qint32 getJTWStt(int index) const override {
    return index >= 0 && index < entries.size() ? entries[index].stt : -1;
  }
  const TJTWSlot& slotAt(int index) const override { return entries.at(index); }
  qint32 cacheCount() const override { return files; }
  qint64 cacheBytes() const override { return bytes; }

  QList<TJTWSlot> entries;
  qint32 files = 0;
  qint64 bytes = 0;
  std::function<void()> onCount;  // lets a test act in the middle of a refresh
};

}  // namespace console::testing
