// One entry of the web executor's session slot table, the read-only view of that table and of the
// media cache counters that the monitor window shows, and the table with its counters as values.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

namespace console {

struct TJTWSlot {
  QString key;          // session file name (the session id); empty when cleared
  QString id_login;     // the participant's login
  qint32 id_pusat = -1;
  qint32 id_peserta = -1;
  QString ip_addr;      // the participant's client address
  QString nama;         // the participant's name
  qint32 stt = 0;       // session state; 0 = the entry is free
  // The session file's last-write time when the entry was last filled (Unix time 0 when cleared).
  QDateTime fileTime = QDateTime::fromSecsSinceEpoch(0);
};

// What the monitor reads of the web executor module: the slot table and the cache counters.
class JtwSlotView {
 public:
  virtual ~JtwSlotView() = default;
  virtual int getJTWCount() const = 0;
  // stt of entry `index`, -1 when the index is outside the table.
  virtual qint32 getJTWStt(int index) const = 0;
  // Entry `index`; the index must lie within the table.
  virtual const TJTWSlot& slotAt(int index) const = 0;
  virtual qint32 cacheCount() const = 0;
  virtual qint64 cacheBytes() const = 0;
};

// The table and the cache counters as values: the session tick keeps its own, and the GUI thread
// copies it when a tick has ended, so that the windows never read a table that is being changed.
struct JtwSlotTable : public JtwSlotView {
  QVector<TJTWSlot> table;
  qint32 cacheFiles = 0;
  qint64 cacheSize = 0;

  int getJTWCount() const override { return static_cast<int>(table.size()); }
  qint32 getJTWStt(int index) const override {
    return index < 0 || index >= table.size() ? -1 : table[index].stt;
  }
  const TJTWSlot& slotAt(int index) const override { return table.at(index); }
  qint32 cacheCount() const override { return cacheFiles; }
  qint64 cacheBytes() const override { return cacheSize; }
};

}  // namespace console
