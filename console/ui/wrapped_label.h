// A label that breaks its text between words only (at blanks, never after a hyphen or a slash
// inside a word), and can keep its lines narrower than itself with the last one elided by "…".
#pragma once

#include <QLabel>
#include <QStringList>

class QFontMetrics;

namespace console {

// `text` broken at blanks into lines of at most `width` pixels. A word wider than a line stands
// on a line of its own, elided. With `maxLines` above 0, the text that does not fit in that many
// lines ends the last one with "…".
QStringList wrapAtBlanks(const QString& text, const QFontMetrics& metrics, int width, int maxLines = 0);

class WrappedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit WrappedLabel(QWidget* parent = nullptr) : WrappedLabel(QString(), parent) {}
  WrappedLabel(const QString& text, QWidget* parent);

  // Lines at most `width` pixels wide (0: the label's own width) and at most `maxLines` of them
  // (0: as many as the text needs).
  void setLineLimits(int width, int maxLines);
  // The lines as they are painted.
  QStringList shownLines() const;

  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int lineWidth(int labelWidth) const;

  int m_lineWidth = 0;
  int m_maxLines = 0;
};

}  // namespace console
