/*
 * Plays the mouse for a widget and collects the commands that controls post. The mouse helpers
 * send their event directly, so the widget has dealt with it when they return. Commands are posted
 * instead and stay in the queue until CommandRecorder::Take() delivers them.
 */
#pragma once
// Mouse input and posted commands for the window tests.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

#include "controls/command_event.h"

namespace kavlor {

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons held = Qt::NoButton) {
  QPointF local(at);
  QMouseEvent event(type, local, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}
inline void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(widget, QEvent::MouseButtonPress, at, button, button);
}
// In Qt a release reports the buttons still held afterwards, so none are passed here, while Press
// counts its own button as held.
inline void Release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
inline void Move(QWidget* widget, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void Leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &event);
}

// Receives the commands the controls post; Take() delivers what is pending.
class CommandRecorder final : public QWidget {
 public:
  std::vector<Command> Take() {
    QCoreApplication::sendPostedEvents(this, CommandEvent::EventType());
    std::vector<Command> taken;
    // The swap empties the record, so each call returns only the commands since the last one.
    taken.swap(commands_);
    return taken;
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == CommandEvent::EventType()) {
      commands_.push_back(static_cast<CommandEvent*>(event)->Command());
      return true;
    }
    return QWidget::event(event);
  }

 private:
  std::vector<Command> commands_;
};

}  // namespace kavlor
