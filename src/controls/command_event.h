#pragma once
// A command posted to a window, as a menu command with no extra data: the
// receiver handles it after the event that caused it has been dealt with.
#include <QEvent>

#include "controls/command.h"

class QObject;

namespace kavlor {

class CommandEvent final : public QEvent {
 public:
  explicit CommandEvent(kavlor::Command command) : QEvent(EventType()), command_(command) {}
  kavlor::Command Command() const { return command_; }
  static QEvent::Type EventType();

 private:
  kavlor::Command command_;
};

void PostCommand(QObject* receiver, Command command);

}  // namespace kavlor
