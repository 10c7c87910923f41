// TTrdAutoSrv: the discovery responder thread. It answers the UDP datagram "AutoSrv" with its own
// copy of the site exam server address, after showing the asker's address on the GUI thread.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

namespace console {

inline constexpr quint16 kAutoSrvPort = 1611;

class TTrdAutoSrv : public QThread {
  Q_OBJECT

 public:
  using ShowRemote = std::function<void(const QString& remoteIP)>;
  using LogLine = std::function<void(const QString& line)>;

  // Logs "AutoPelaksana Starting", keeps `serverIP` and starts at once. `showRemote` runs on the
  // thread that creates the responder (the GUI thread). The object deletes itself when its body
  // has returned. `log` defaults to the console's debug log.
  TTrdAutoSrv(const QString& serverIP, ShowRemote showRemote, quint16 port = kAutoSrvPort,
              LogLine log = {});

  // The terminate flag; the loop sees it before its next pass, so within about a second.
  void terminateResponder() { requestInterruption(); }

  // Stops the responder and waits until its body has returned, serving its pending showRemote
  // call meanwhile; a pass ends within about a second. From then on showRemote is never called
  // again and the thread logs nothing more, so the caller may destroy what either touches (the
  // window, the console's log profile). For the console's close.
  void stopAndWait();

 protected:
  void run() override;

 private:
  ~TTrdAutoSrv() override;
  void showRemote();

  const QString m_serverIP;  // the payload of each reply, as it was when the responder was made
  const quint16 m_port;
  ShowRemote m_showRemote;
  LogLine m_log;
  QString m_remoteIP;                // written by the responder before showRemote, read in it
  std::atomic<bool> m_detached{false};  // set by stopAndWait: showRemote does nothing any more
};

}  // namespace console
