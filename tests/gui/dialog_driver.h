#pragma once
// A user at a modal dialog: `act` runs once the dialog named `objectName`
// is open, from inside its own event loop (commands open their dialogs with
// exec()), with QTest's keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace kavlor {

inline void WhenOpen(const char* objectName, const std::function<void(QDialog&)>& act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, name = QString::fromLatin1(objectName), act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != name || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(*dialog);
  });
  poll->start();
}

// Types `text` key by key, as a keyboard with Czech letters would (QTest's
// own typing knows ASCII only).
inline void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    const int key = c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

inline void Click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

inline void ClickButton(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  Click(dialog.findChild<QDialogButtonBox*>()->button(which));
}

template <class Widget>
Widget* Find(QDialog& dialog, const char* name) {
  auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
  if (!widget) ADD_FAILURE() << "no widget " << name;
  return widget;
}

}  // namespace kavlor
