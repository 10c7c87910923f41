// The console's private run folder: one folder of the console's own user (mode 0700), made at
// start, holding the programs and files it writes for its children; removed when it goes.
#pragma once

#include <QByteArray>
#include <QString>

namespace console {

class RunFolder {
 public:
  // Makes a new folder "ovl4_quill-XXXXXX" below $XDG_RUNTIME_DIR when that is a folder of this
  // user that nobody else may write, else below `tempBase`. Throws std::runtime_error when the
  // folder cannot be made.
  explicit RunFolder(const QString& tempBase);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // The folder, ending in "/".
  QString path() const { return m_path; }

  // Writes `content` as the new file `name` in this folder, replacing an earlier one of that
  // name, and returns its full path. The file is created afresh (never an existing file or the
  // target of a link written into) with mode 0600. Throws std::runtime_error, naming the path,
  // when it cannot be written whole.
  QString writeFile(const QString& name, const QByteArray& content) { return write(name, content, 0600); }
  // The one routine that writes a program the console carries (the address agent, the DHCP
  // server): as writeFile, with mode 0700, so that it gets its run bit as it is made.
  QString writeProgram(const QString& name, const QByteArray& content) { return write(name, content, 0700); }

 private:
  QString write(const QString& name, const QByteArray& content, unsigned mode);

  QString m_path;
  int m_fd = -1;  // the folder itself, so that names are resolved in it and nowhere else
};

// The folder below which a run folder is made: $XDG_RUNTIME_DIR when it is usable, else `tempBase`.
QString runFolderBase(const QString& tempBase);

}  // namespace console
