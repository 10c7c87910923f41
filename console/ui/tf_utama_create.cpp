// TF_Utama's start-up sequence: caption, KMod, the DHCP dialog, the information tiles, the
// VirtualBox probe, the acknowledgements, the message endpoint, the IPC server, the timer.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <exception>

#include "console/core/console_profile.h"
#include "console/core/dhcp_control.h"
#include "console/core/ipc_server.h"
#include "console/core/jtw_mod.h"
#include "console/core/kmod.h"
#include "console/core/message_endpoint.h"
#include "console/core/prompter.h"
#include "console/core/system_info.h"
#include "console/core/vbox_probe.h"
#include "console/core/version.h"
#include "console/ui/check_box_web_executor.h"
#include "console/ui/tf_dhcp.h"
#include "console/ui/tf_utama.h"

namespace console {
namespace {

void paintRed(QLabel* label) {
  QPalette red = label->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(red);
}

}  // namespace

TF_Utama::TF_Utama(Prompter& prompter, QWidget* parent) : TF_Utama(prompter, Settings{}, parent) {}

TF_Utama::TF_Utama(Prompter& prompter, const Settings& settings, QWidget* parent)
    : QWidget(parent),
      m_prompter(prompter),
      m_settings(settings),
      m_autoSrv([this](const QString& serverIP) {
        return new TTrdAutoSrv(serverIP, [this](const QString& remoteIP) {
          state().autoP.lblAutoPPing = remoteIP;
          showAutoP();
        });
      }) {
  buildWindow();
  FormCreate();
}

TF_Utama::~TF_Utama() {
  // The discovery responder, the site configuration fetch and the session tick are stopped and
  // their threads joined first: they log through the console's profile, and the fetch and the
  // tick read jtwMod. A fetch or tick waiting on the site exam server, or in the pause between
  // tries, ends at once; a tick reading files stops before its next file.
  m_autoSrv.stopForClose();
  if (KMod && KMod->jtwMod) {
    KMod->jtwMod->abortIdent();  // its end reaches cbxP80, which goes with this window
    KMod->jtwMod->stopForClose();
  }
  // Only now, with no thread of the console left: the shared helpers must not reach this window's
  // KMod or debug sender any more. KMod and jtwMod go with the window after this.
  removeConsoleProfile();
}

void TF_Utama::FormCreate() {
  setWindowTitle(windowTitle() + ' ' + programVersion());
  m_cbMenu->setCurrentIndex(0);
  cbMenuChange();

  KMod = new TKMod(this);
  m_p80Box = std::make_unique<CheckBoxWebExecutor>(state().webExecutor, m_cbxP80);
  KMod->setStartupTargets(this);
  if (!m_settings.useCommandLine) KMod->setArguments(m_settings.arguments);
  installConsoleProfile(*KMod, m_debug);
  m_debug.setViewerWaitMs(m_settings.debugViewerWaitMs);
  m_debug.setFailureHandler([this] {
    // Possibly on the discovery thread: the caption changes on the GUI thread.
    QMetaObject::invokeMethod(this, [this] { setWindowTitle(debuggerFailureCaption()); },
                              Qt::QueuedConnection);
  });
  // OVL_QUILL_DEBUG set: the debug box shown and ticked from the start, as three right clicks on
  // the menu and a tick would leave it, for unattended runs watched through the debug viewer.
  if (qEnvironmentVariableIsSet("OVL_QUILL_DEBUG")) {
    state().debug.shown = true;
    showDebugSwitch();
    m_cbxDebug->setChecked(true);
  }

  KMod->doKillTask(QStringLiteral("ovl_dhcp.exe"));

  F_DHCP = new TF_DHCP(m_prompter, this);
  createDhcpControl();
  F_DHCP->setServerButtonsSwitch([this](bool enabled) {
    m_dhcp->setServerButtonsEnabled(enabled);
    showDhcpState();
  });
  // The private run folder of the agent and the DHCP server; a failure shows when they are written.
  try {
    KMod->runFolder();
  } catch (const std::exception& e) {
    sendDebug(QStringLiteral("Quill FormCreate Exception: ") + QString::fromUtf8(e.what()));
  }

  m_vboxVMFound = false;

  fillInformationTiles();
  probeVirtualBox();

  QFile ack(QStringLiteral(":/htmlAck"));
  if (ack.open(QIODevice::ReadOnly)) m_ackBox->setHtml(QString::fromUtf8(ack.readAll()));

  openMessageEndpoint();

  m_srvIPC = new IpcServer(this, m_settings.ipcServerName.isEmpty() ? kIpcServerName
                                                                     : m_settings.ipcServerName);
  connect(m_srvIPC, &IpcServer::messageReceived, this, &TF_Utama::srvIPCMessage);
  if (!m_srvIPC->startServer())
    sendDebug(QStringLiteral("Quill FormCreate srvIPC Exception: ") + m_srvIPC->errorString());

  KMod->tmrInit.start();
}

void TF_Utama::fillInformationTiles() {
  m_lblCPU->setText(cpuDescription());
  const qint64 memory = installedMemory();
  if (isLowMemory(memory)) paintRed(m_lblRAM);
  m_lblRAM->setText(KMod->getSizeStr(memory));
  // Here the OS's own name stands where the Windows table's name would.
  m_lblOS->setText(osName() + ' ' + osBuild());
}

void TF_Utama::probeVirtualBox() {
  m_vboxPath = vboxManagerPath(m_settings.vboxConfig);
  if (m_vboxPath.isEmpty()) return;
  const QString manager = '"' + m_vboxPath + '"';
  // A manager that exists but cannot be started is reported on the debug log and treated as one
  // that lists nothing, so the rest of the start-up (IPC, start-up timer) still happens.
  auto run = [&](const QString& arguments) {
    try {
      return QString::fromUtf8(KMod->runCapture(manager + ' ' + arguments));
    } catch (const std::exception& e) {
      sendDebug(QStringLiteral("Quill FormCreate VirtualBox Exception: ") + QString::fromUtf8(e.what()));
      return QString();
    }
  };
  m_vboxVMFound = listsMachine(run(QStringLiteral("list vms")));
  if (!isVBoxReady()) {
    m_lblVBox->setText(QStringLiteral("VirtualBox Ovela Server tidak ditemukan"));
    paintRed(m_lblVBox);
  }
  const QString disk = diskPathOf(*KMod, run(QStringLiteral("showvminfo \"Ovela Server\"")));
  if (disk.isEmpty()) return;
  const qint64 space = freeSpaceAt(disk);
  if (isLowSpace(space)) paintRed(m_lblSpace);
  m_lblSpace->setText(KMod->getSizeStr(space));
}

void TF_Utama::openMessageEndpoint() {
  std::unique_ptr<platform::winmsg::Window> window;
  try {
    window = platform::winmsg::Window::create();
  } catch (const std::exception& e) {
    sendDebug(QStringLiteral("Quill FormCreate Exception: ") + QString::fromUtf8(e.what()));
  }
  if (!window) return;
  m_debug.setWindowHandle(window->handle());
  m_endpoint = new MessageEndpoint(
      std::move(window), [this](const platform::winmsg::CopyData& message) { utamaWndProc(message); }, this);
}

ConsoleState& TF_Utama::state() { return KMod->state(); }

platform::winmsg::Handle TF_Utama::mainWindowHandle() const {
  return m_endpoint ? m_endpoint->handle() : 0;
}

bool TF_Utama::ipcActive() const { return m_srvIPC && m_srvIPC->active(); }

}  // namespace console
