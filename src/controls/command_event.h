#pragma once
// A command posted to a window, as a menu command with no extra data: the
// receiver handles it after the event that caused it has been dealt with.
#include <QEvent>

class QObject;

namespace kavlor {

class CommandEvent final : public QEvent {
 public:
  explicit CommandEvent(int command) : QEvent(EventType()), command_(command) {}
  int Command() const { return command_; }
  static QEvent::Type EventType();

 private:
  int command_;
};

void PostCommand(QObject* receiver, int command);

}  // namespace kavlor
