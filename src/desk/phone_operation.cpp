/*
 * Keeps the busy window and quiet errors paired around one command's phone work, and asks for SIM
 * codes. Without a connection nothing was put up, so nothing is taken down. EnterSimCode shows the
 * busy window itself, only after the user has typed.
 */
#include "desk/phone_operation.h"

#include "desk/desk_ui.h"
#include "services/security.h"
#include "texts/message_texts.h"

namespace kavlor {

PhoneOperation::PhoneOperation(PhoneLink& link, DeskUi& ui, Errors errors) : link_(link), ui_(ui) {
  connected_ = link_.EnsureConnected();
  if (!connected_) return;
  ui_.ShowBusy();
  // Comes after connecting, so Errors::Quiet does not cover errors told while the connection is
  // made.
  if (errors == Errors::Quiet) quiet_.emplace(link_);
}

PhoneOperation::~PhoneOperation() {
  if (!connected_) return;
  quiet_.reset();
  ui_.HideBusy();
  ui_.RefreshStatusBar();
}

void PhoneOperation::Pause() {
  if (connected_) ui_.HideBusy();
}

void PhoneOperation::Resume() {
  if (connected_) ui_.ShowBusy();
}

bool EnterSimCode(PhoneLink& link, DeskUi& ui, int pinState) {
  constexpr int kNewPinLabel = 13;
  constexpr int kWrongPin = 31;
  constexpr int kWrongPuk = 32;
  const bool puk = PinStateWantsPuk(pinState);
  bool entered = false;
  if (puk) {
    const std::optional<PukCodes> codes = ui.AskPuk(
        PinKindName(pinState), MessageText(kNewPinLabel) + PinKindName(PinOfPuk(pinState)));
    if (!codes) return false;
    ui.ShowBusy();
    entered = EnterPin(link, codes->Puk, codes->NewPin);
  } else {
    const std::optional<std::string> pin = ui.AskPin(PinKindName(pinState));
    if (!pin) return false;
    ui.ShowBusy();
    entered = EnterPin(link, *pin);
  }
  ui.HideBusy();
  if (!entered) ui.ShowError(MessageText(puk ? kWrongPuk : kWrongPin));
  // True even for a wrong code: ViewReader::SimOpen then queries the state again and asks anew.
  return true;
}

}  // namespace kavlor
