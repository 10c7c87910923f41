// Greedy line breaking at blanks, and the label that paints its text that way.
#include "console/ui/wrapped_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

namespace console {
namespace {

// The words of `text`: what stands between its blanks.
QStringList wordsOf(const QString& text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return text.split(blanks, Qt::SkipEmptyParts);
}

}  // namespace

// Greedy breaking: each word is added to the current line with one blank if the longer line still
// fits `width`; otherwise the current line is closed and the word starts the next one. For
// example, when "ab cd" fits but "ab cd ef" does not, the result is "ab cd", "ef". Text that is
// empty or only blanks gives no lines at all.
QStringList wrapAtBlanks(const QString& text, const QFontMetrics& metrics, int width, int maxLines) {
  const QStringList words = wordsOf(text);
  auto fits = [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; };
  QStringList lines;
  QString current;
  for (const QString& word : words) {
    // The first word of a line is taken whether it fits or not; a word wider than `width` is
    // elided in the last loop.
    if (!current.isEmpty()) {
      const QString longer = current + QLatin1Char(' ') + word;
      if (fits(longer)) {
        current = longer;
        continue;
      }
      lines << current;
    }
    current = word;
  }
  if (!current.isEmpty()) lines << current;
  if (maxLines > 0 && lines.size() > maxLines) {
    const QString rest = lines.mid(maxLines - 1).join(QLatin1Char(' '));
    lines = lines.mid(0, maxLines - 1);
    lines << metrics.elidedText(rest, Qt::ElideRight, width);
  }
  // Only lines holding a single overlong word can still be too wide here, since joined lines were
  // checked as they grew.
  for (QString& line : lines) {
    if (!fits(line)) line = metrics.elidedText(line, Qt::ElideRight, width);
  }
  return lines;
}

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);  // the size policy that asks for a height for each width
  setTextFormat(Qt::PlainText);
}

void WrappedLabel::setLineLimits(int width, int maxLines) {
  m_lineWidth = width;
  m_maxLines = maxLines;
  updateGeometry();
  update();
}

int WrappedLabel::lineWidth(int labelWidth) const {
  // A set line width can narrow the lines but never make them wider than the label.
  return m_lineWidth > 0 ? std::min(m_lineWidth, labelWidth) : labelWidth;
}

QStringList WrappedLabel::shownLines() const {
  return wrapAtBlanks(text(), fontMetrics(), lineWidth(contentsRect().width()), m_maxLines);
}

QSize WrappedLabel::minimumSizeHint() const {
  // Room for the widest word, which is never broken.
  QSize size = QLabel::minimumSizeHint();
  // With a fixed line width, the label's own width does not decide the breaks, so QLabel's hint
  // stays as it is.
  if (m_lineWidth > 0) return size;
  const QMargins margins = contentsMargins();
  int widest = 0;
  for (const QString& word : wordsOf(text()))
    widest = std::max(widest, fontMetrics().horizontalAdvance(word));
  size.setWidth(std::max(size.width(), widest + margins.left() + margins.right()));
  return size;
}

int WrappedLabel::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const int inner = width - margins.left() - margins.right();
  const auto lines = static_cast<int>(wrapAtBlanks(text(), fontMetrics(), lineWidth(inner), m_maxLines).size());
  // An empty label still gets one line's height. For example, 3 lines at lineSpacing 16 with
  // margins 2 and 2 give 3*16+2+2 = 52.
  return std::max(1, lines) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

void WrappedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  // Paints the same lines that shownLines and heightForWidth compute, so the painted height
  // matches the one the layout was given.
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                        shownLines().join(QLatin1Char('\n')), foregroundRole());
}

}  // namespace console
