// A main window for tests: its handlers that belong to the later modules record what they saw
// (which handler ran, with which state), and the address query can give a fixed list.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <optional>

#include "console/core/kmod.h"
#include "console/ui/tf_dhcp.h"
#include "console/ui/tf_utama.h"
#include "tests/console/support/scripted_prompter.h"

namespace console::testing {

// Window settings that touch nothing of the machine's: no VirtualBox, an IPC name of this process.
inline TF_Utama::Settings isolatedSettings(const QStringList& arguments = {}) {
  TF_Utama::Settings settings;
  settings.vboxConfig = QStringLiteral("/nonexistent/vbox.cfg");
  settings.ipcServerName =
      QStringLiteral("ovl-test-quill-%1").arg(QCoreApplication::applicationPid());
  settings.useCommandLine = false;
  settings.arguments = arguments;
  return settings;
}

class RecordingWindow : public TF_Utama {
 public:
  RecordingWindow(Prompter& prompter, const TF_Utama::Settings& settings)
      : TF_Utama(prompter, settings), m_prompter(prompter) {}

  std::optional<QString> fixedLocalList;
  bool webExecutorAsksOnStop = false;  // cbxP80Change asks as the web executor will
  QStringList calls;

  QString getLocalIPList() override {
    return fixedLocalList ? *fixedLocalList : TF_Utama::getLocalIPList();
  }

  void btnDHCPClick() override { calls << "btnDHCPClick " + dhcpState(); }
  void btnPXEClick() override { calls << "btnPXEClick " + dhcpState(); }
  // The check boxes' state as the handlers find it in the console state.
  void cbxAutoPChange() override {
    const AutoPControls& autoP = state().autoP;
    calls << QStringLiteral("cbxAutoPChange %1 enabled=%2 serverIP=%3")
                 .arg(autoP.cbxAutoPChecked ? "on" : "off")
                 .arg(autoP.cbxAutoPEnabled)
                 .arg(state().serverIP);
  }
  void cbxP80Change() override {
    const WebExecutorControls& p80 = state().webExecutor;
    calls << QStringLiteral("cbxP80Change %1 Tag=%2 server=%3:%4")
                 .arg(p80.checked ? "on" : "off")
                 .arg(p80.port)
                 .arg(state().serverIP, state().serverPort);
    if (webExecutorAsksOnStop && !p80.checked)
      m_prompter.confirm("Pelaksana Web", "Hentikan Pelaksana Web?");
  }
  void srvIPCMessage(const QString& message) override { calls << "srvIPCMessage " + message; }
  void utamaWndProc(const platform::winmsg::CopyData& message) override {
    calls << QStringLiteral("utamaWndProc %1 %2").arg(message.dwData).arg(QString::fromStdString(message.data));
  }

 private:
  QString dhcpState() const {
    return QStringLiteral("server=%1 range=%2..%3 mask=%4 buttons=%5")
        .arg(F_DHCP->cbServer()->currentText(), F_DHCP->addrList().at(0),
             F_DHCP->addrList().last(), F_DHCP->addrList().at(2))
        .arg(findChild<QPushButton*>("btnDHCP")->isEnabled() ? "on" : "off");
  }

  Prompter& m_prompter;
};

}  // namespace console::testing
