// TKMod, the console's data module: the process, file, port and number-text utilities that the
// console's windows call on the GUI thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <mutex>

#include "common/pause.h"
#include "console/core/console_state.h"

namespace console {

class RunFolder;
class StartupTargets;
class TjtwMod;

// The switch `name` on the command line `arguments` (program name not included): true when it
// stands there as a whole argument, same case; `values` then holds the arguments after its first
// occurrence up to the next one that starts with "--". Absent: false, `values` untouched.
bool getParamValues(const QStringList& arguments, const QString& name, QStringList& values);

class TKMod : public QObject {
  Q_OBJECT

 public:
  explicit TKMod(QObject* owner = nullptr);
  ~TKMod() override;

  // What the console's controls show, and the site exam server's address and port (serverIP,
  // serverPort): the handlers of the core change it, the windows show it.
  ConsoleState& state() { return m_state; }
  const ConsoleState& state() const { return m_state; }
  // One entry per console GET in progress, and how many may run at once. GETs run on the GUI
  // thread and on the site configuration fetch's thread: beforeGet and afterGet hold a lock.
  QStringList inFlight;
  qint32 maxInFlight = 30;
  // The start-up step: armed at the end of the main window's start-up, runs once 2000 ms later.
  QTimer tmrInit;
  // The web executor module, made by the creation with the main window (this module's owner) as
  // its owner; none when this module has no owner (tests of the utilities alone).
  TjtwMod* jtwMod = nullptr;

  // OnCreate and OnDestroy: run by the constructor and the destructor.
  void DataModuleCreate();
  void DataModuleDestroy();

  // The GET throttle of the console profile, run before and after every GET.
  void beforeGet();
  void afterGet();
  // How the throttle waits between its looks (the real sleep unless a test sets another).
  void setPause(common::Pause pause) { m_pause = std::move(pause); }

  // The command line that getParamValues reads (the program's own arguments unless set).
  void setArguments(const QStringList& arguments) { m_arguments = arguments; }
  bool getParamValues(const QString& name, QStringList& values) const;
  // What tmrInitTimer acts on (the main window).
  void setStartupTargets(StartupTargets* targets) { m_targets = targets; }
  // The local address default and the command-line switches, in their fixed order; an error
  // ends the run in an error box.
  void tmrInitTimer();

  // The console folder (the program's own folder, ending in "/"): runCapture looks there first
  // for a program named without a folder, and runBatch keeps its files below it.
  QString consoleFolder() const { return m_consoleFolder; }
  void setConsoleFolder(const QString& folder);

  // The wait of runBatch: 61 cycles of 500 ms unless changed (tests shorten the cycle).
  void setBatchTiming(int cycleMs, int maxCycles);

  // One debug-log line, passed to the shared log routine.
  void doLog(const QString& line);

  // Runs a command line (words split at blanks, "quoted words" kept whole) and returns every
  // byte the program wrote to its standard output, unchanged. Throws when it cannot start.
  QByteArray runCapture(const QString& commandLine);

  // Ends every process of this program file name and its descendants by force
  // ("taskkill /IM name /T /F"). Failures are logged, never raised.
  void doKillTask(const QString& programFile);

  // Runs the command through the batch file jtweb/tmp/jtsignal/runsrv.bat and waits until it has
  // finished (its flag file appears) or the wait runs out, letting the window process its events
  // meanwhile. Throws when the batch file cannot be written; nothing is started then.
  void runBatch(const QString& commandLine);

  // True when a listening TCP socket can be opened on this port on all local addresses.
  bool checkPort(int port);

  // Deletes the file, trying up to `tries` times 100 ms apart; true when it no longer exists.
  bool deleteFileWait(const QString& path, int tries);

  // TEMP, else TMP, else TMPDIR, else /tmp; ending in "/".
  QString getTempDir();

  // The console's private run folder, where it writes the address agent, the DHCP server with
  // its INI and the lease file: made below $XDG_RUNTIME_DIR or getTempDir at the first call and
  // removed with this module. Throws std::runtime_error when it cannot be made.
  RunFolder& runFolder();

  // The trimmed text after the colon of the first line of `text` that begins with `key`.
  QString getStrValue(const QString& text, const QString& key);

  // A byte count as number and unit ("12 MB"), each step divided by 1024, halves to even.
  QString getSizeStr(qint64 bytes);

  // The value of a binary digit text ("00000101" gives 5); 0 and a log line on bad input.
  qint64 getBin2Dec(const QString& digits);

  // The binary digit text of a number from 0 upwards, at least 8 digits; empty on bad input.
  QString getDec2Bin(int value);

 private:
  // tmrInitTimer's steps; an error of one step leaves the later ones undone.
  void applyStartupSwitches(StartupTargets& window);

  ConsoleState m_state;
  QString m_consoleFolder;
  QStringList m_arguments;
  StartupTargets* m_targets = nullptr;
  common::Pause m_pause = common::sleepPause;
  std::mutex m_inFlightLock;
  int m_batchCycleMs = 500;
  int m_batchMaxCycles = 61;
  std::unique_ptr<RunFolder> m_runFolder;
};

}  // namespace console
