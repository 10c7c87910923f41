// TF_Utama, the console's main window: the three pages, the start-up sequence, the virtual
// machine button, the hidden debug switch, the local address query and closing. The handlers of
// the DHCP, boot, discovery and web executor controls are filled by their own modules.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "console/core/auto_srv_switch.h"
#include "console/core/debug_sender.h"
#include "console/core/startup_targets.h"
#include "platform/winmsg.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QIODevice;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace console {

struct ConsoleState;
class DhcpControl;
class IpcServer;
class MessageEndpoint;
class Prompter;
class ServerProcess;
class TF_DHCP;
class TKMod;
class WebExecutorBox;

class TF_Utama : public QWidget, public StartupTargets {
  Q_OBJECT

 public:
  // What tests point elsewhere; the program uses the defaults.
  struct Settings {
    QString vboxConfig = QStringLiteral("/etc/vbox/vbox.cfg");
    QString ipcServerName;           // empty: "Ovela Quill IPC Server 8416"
    bool useCommandLine = true;      // false: `arguments` is the command line
    QStringList arguments;
    ServerProcess* prcDHCP = nullptr;  // both set: the DHCP and boot file servers' stand-ins
    ServerProcess* prcTFTP = nullptr;
    int debugViewerWaitMs = DebugSender::kViewerWaitMs;  // how long a debug line waits for the viewer
  };

  TF_Utama(Prompter& prompter, const Settings& settings, QWidget* parent = nullptr);
  explicit TF_Utama(Prompter& prompter, QWidget* parent = nullptr);
  ~TF_Utama() override;

  TKMod* KMod = nullptr;
  TF_DHCP* F_DHCP = nullptr;

  // What the window's controls show (KMod's console state); the window keeps no state of its own.
  ConsoleState& state();

  // The window that btnJtMonClick shows (F_Mon80).
  void setMonitorWindow(QWidget* monitor) { m_monitor = monitor; }

  bool isVBoxReady() const { return m_vboxVMFound && !m_vboxPath.isEmpty(); }
  QString getLocalIPList() override;
  // Writes the whole resource `name` into `stream` at its position; throws when it is missing.
  bool saveResource(const QString& name, QIODevice& stream);
  void sendDebug(const QString& line);

  QString vboxPath() const { return m_vboxPath; }
  QString dhcpExe() const;
  // The handle of the main window's message endpoint (0 before it exists).
  platform::winmsg::Handle mainWindowHandle() const;
  bool ipcActive() const;
  DhcpControl& dhcpControl();

  // Handlers of this window.
  void cbMenuChange();
  void cbMenuMouseUp(Qt::MouseButton button);
  void btnStartVBoxClick();
  void btnJtMonClick();
  void btnSetDHCPClick();
  bool FormCloseQuery();
  void FormClose();
  // A signal asked the program to end: the window closes through FormCloseQuery and FormClose,
  // and as nobody can answer, their questions count as Yes (the web executor is switched off).
  void closeOnSignal();

  // Handlers whose work belongs to the DHCP/boot, discovery and web executor modules. The DHCP
  // and boot handlers catch no error; their buttons and FormClose show it in a box.
  void btnDHCPClick() override;
  void btnPXEClick() override;
  virtual void cbxAutoPChange();
  virtual void btnSetAutoPClick();
  virtual void cbxP80Change();
  virtual void utamaWndProc(const platform::winmsg::CopyData& message);
  virtual void srvIPCMessage(const QString& message);

  // StartupTargets: what the start-up timer's switches act on.
  void switchAutoRelayOn() override;
  QString prepareDhcp(const QString& localList, const QStringList& values) override;
  void switchWebExecutorOn(const int* port) override;
  Prompter& prompter() override { return m_prompter; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  QWidget* buildInformationPage();
  QWidget* buildManagementPage();
  QWidget* buildAboutPage();
  void FormCreate();
  void fillInformationTiles();
  void probeVirtualBox();
  void openMessageEndpoint();

  // The DHCP server and the boot file server behind btnDHCP and btnPXE, and their labels.
  void createDhcpControl();
  void runDhcpHandler(void (DhcpControl::*handler)());
  // Runs a handler that catches no error and shows its error in a box: no exception may leave
  // a Qt slot or event handler.
  void reportingErrors(void (TF_Utama::*handler)());
  // Each shows its part of the console state on the controls.
  void showDhcpState();
  void showBootLabels();
  void showAutoP();
  void showDebugSwitch();
  // The real servers, unless Settings give stand-ins.
  std::unique_ptr<ServerProcess> m_ownedDhcpProcess;
  std::unique_ptr<ServerProcess> m_ownedTftpProcess;
  std::unique_ptr<DhcpControl> m_dhcp;

  Prompter& m_prompter;
  Settings m_settings;
  DebugSender m_debug;
  QString m_vboxPath;
  bool m_vboxVMFound = false;
  QPointer<QWidget> m_monitor;
  MessageEndpoint* m_endpoint = nullptr;  // the main window's message endpoint, served on the GUI thread
  IpcServer* m_srvIPC = nullptr;

  QStackedWidget* m_pgControl = nullptr;
  QComboBox* m_cbMenu = nullptr;
  QCheckBox* m_cbxDebug = nullptr;
  QFrame* m_shpWhite = nullptr;
  QLabel* m_lblOS = nullptr;
  QLabel* m_lblCPU = nullptr;
  QLabel* m_lblRAM = nullptr;
  QLabel* m_lblSpace = nullptr;
  QLabel* m_lblVBox = nullptr;
  QPushButton* m_btnSetDHCP = nullptr;
  QPushButton* m_btnDHCP = nullptr;
  QPushButton* m_btnStartVBox = nullptr;
  QPushButton* m_btnPXE = nullptr;
  QPushButton* m_btnSetAutoP = nullptr;
  QPushButton* m_btnJtMon = nullptr;
  QCheckBox* m_cbxAutoP = nullptr;
  QCheckBox* m_cbxP80 = nullptr;
  QLabel* m_lblPXEPing = nullptr;
  QLabel* m_lblPXEOK = nullptr;
  QLabel* m_lblPXEErr = nullptr;
  QTextBrowser* m_ackBox = nullptr;

  // The web executor and discovery responder wiring.
  Prompter& activePrompter();
  std::unique_ptr<WebExecutorBox> m_p80Box;  // cbxP80 as the web executor switch sees it
  AutoSrvSwitch m_autoSrv;
  QLabel* m_lblAutoPPing = nullptr;
  bool m_endingOnSignal = false;
  std::unique_ptr<Prompter> m_unattended;
};

}  // namespace console
