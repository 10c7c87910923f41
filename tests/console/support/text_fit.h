// Finds the texts that do not fit their controls in a window: for every control shown with a
// text (labels, buttons, check boxes, list items, edits, grid cells), the room its text needs in
// the control's font against the room the control gives it.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableWidget>

#include "console/ui/wrapped_label.h"

namespace console::testing {

namespace textfit {

inline QString plain(QString text) { return text.remove(QLatin1Char('&')); }

// The room a closed list gives its item's text: the edit field less the label's margins.
inline int comboTextRoom(const QComboBox& combo) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.rect = combo.rect();
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  option.iconSize = combo.iconSize();
  const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  return field.width() - 2;
}

inline int lineEditTextRoom(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  option.state |= QStyle::State_Sunken;
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  const QMargins margins = edit.textMargins();
  return contents.width() - margins.left() - margins.right() - 4;  // 2 px each side inside
}

}  // namespace textfit

// One line per text that is cut: "window/control "text": needs N px, has M".
inline QStringList cutTexts(QWidget& window) {
  QStringList cut;
  auto check = [&](const QWidget* control, const QString& text, int need, int room) {
    if (need <= room) return;
    const QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                         : control->objectName();
    cut << QStringLiteral("%1/%2 \"%3\": needs %4 px, has %5").arg(window.objectName(), name, text).arg(need).arg(room);
  };
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisibleTo(&window)) continue;
    const QFontMetrics metrics = control->fontMetrics();
    const QWidget* parent = control->parentWidget();
    if (auto* wrapped = qobject_cast<WrappedLabel*>(control)) {
      check(control, wrapped->text(), wrapped->heightForWidth(wrapped->width()), wrapped->height());
      check(control, wrapped->text(), wrapped->minimumSizeHint().width(), wrapped->width());
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      if (label->text().isEmpty()) continue;
      if (label->wordWrap()) {
        check(control, label->text(), label->heightForWidth(label->width()), label->height());
      } else {
        check(control, label->text(), label->sizeHint().width(), label->width());
        // A label sized from its text must also stay inside its parent's frame.
        if (parent) check(control, label->text(), label->geometry().right() + 1, parent->contentsRect().right() + 1);
      }
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
      check(control, box->text(), box->sizeHint().width(), box->width());
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      if (button->text().isEmpty()) continue;
      const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
      const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
      check(control, button->text(), metrics.horizontalAdvance(textfit::plain(button->text())) + icon + 2 * margin,
            button->contentsRect().width());
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      for (int i = 0; i < combo->count(); ++i) {
        const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
        check(control, combo->itemText(i), metrics.horizontalAdvance(combo->itemText(i)) + icon,
              textfit::comboTextRoom(*combo));
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      check(control, edit->text(), metrics.horizontalAdvance(edit->text()), textfit::lineEditTextRoom(*edit));
    } else if (auto* grid = qobject_cast<QTableWidget*>(control)) {
      const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
      for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
          const QTableWidgetItem* item = grid->item(row, column);
          if (!item) continue;
          const QFont font = item->data(Qt::FontRole).isValid() ? item->font() : grid->font();
          check(control, item->text(), QFontMetrics(font).horizontalAdvance(item->text()) + margin,
                grid->columnWidth(column));
        }
      }
    }
  }
  return cut;
}

}  // namespace console::testing
