// TF_ConfJTW, the web server settings dialog: the operator's own lighttpd directives, one
// "key = value" line each, kept in section [httpd] of the console's settings file.
#pragma once

#include <QString>

#include <functional>

#include "console/ui/dialog_placement.h"

class QPlainTextEdit;
class QToolButton;

namespace console {

class Prompter;

class TF_ConfJTW : public CentredDialog {
  Q_OBJECT

 public:
  // Loads the section at once (FormCreate); frees itself when closed. `p80Checked` tells whether
  // the web executor is on (F_Utama.cbxP80).
  TF_ConfJTW(const QString& confPath, std::function<bool()> p80Checked, Prompter& prompter,
             QWidget* owner);

  // Writes the text into the settings file, gives the restart hint while the web executor is on
  // and closes. A line that cannot be one directive, or a file that cannot be written, gets an
  // error box instead and the dialog stays open with the text as typed.
  void sbSimpanClick();

 private:
  QString m_confPath;
  std::function<bool()> m_p80Checked;
  Prompter& m_prompter;
  QPlainTextEdit* m_mmConf;
  QToolButton* m_sbSimpan;
};

}  // namespace console
