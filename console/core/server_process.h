// A server program that the console starts as its child, polls and terminates (the DHCP server
// and the boot file server): hidden, no pipes, not waited for. Tests put a fake in its place.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace console {

class ServerProcess {
 public:
  virtual ~ServerProcess() = default;
  // Throws std::runtime_error when the program cannot be started.
  virtual void start(const QString& program, const QStringList& arguments) = 0;
  virtual bool running() = 0;
  // Ends the process at once, as Windows' TerminateProcess does.
  virtual void terminate() = 0;
};

// The real one, on QProcess, with every standard stream on the null device.
class QtServerProcess : public ServerProcess {
 public:
  QtServerProcess();
  ~QtServerProcess() override;
  void start(const QString& program, const QStringList& arguments) override;
  bool running() override;
  void terminate() override;

 private:
  QProcess m_process;
};

}  // namespace console
