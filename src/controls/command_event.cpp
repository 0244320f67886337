/*
 * Registers one event type on first use and posts commands through Qt's queue, which then owns the
 * event.
 */
#include "controls/command_event.h"

#include <QCoreApplication>

namespace kavlor {

QEvent::Type CommandEvent::EventType() {
  static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
  return kType;
}

void PostCommand(QObject* receiver, Command command) {
  if (receiver) QCoreApplication::postEvent(receiver, new CommandEvent(command));
}

}  // namespace kavlor
