#pragma once
// One command's work on the phone: connected first (or not at all), the busy
// window up while it lasts, the link's error boxes quiet when the command
// tells the failure itself, and the status bar brought up to date at the end.
//
//   PhoneOperation phone(link, ui, PhoneOperation::Errors::Quiet);
//   if (!phone) return;                        // could not connect: told
//   const bool deleted = DeleteOneEntry(phone.Link(), memory, index);
//   // the destructor closes the busy window and refreshes the status bar
#include <optional>

#include "link/phone_link.h"

namespace kavlor {

class DeskUi;

class PhoneOperation {
 public:
  enum class Errors { Shown, Quiet };

  PhoneOperation(PhoneLink& link, DeskUi& ui, Errors errors = Errors::Shown);
  ~PhoneOperation();
  PhoneOperation(const PhoneOperation&) = delete;
  PhoneOperation& operator=(const PhoneOperation&) = delete;

  // False when the phone could not be connected; nothing else happens then.
  explicit operator bool() const { return connected_; }
  PhoneLink& Link() { return link_; }
  // Lets the user answer a question without the busy window over it; the
  // window comes back with Resume.
  void Pause();
  void Resume();

 private:
  PhoneLink& link_;
  DeskUi& ui_;
  bool connected_ = false;
  std::optional<QuietErrorsScope> quiet_;
};

// Asks for the code of a PIN state (a PUK and a new PIN for the PUK states)
// and enters it inside the busy window; a wrong code is told. False when
// the user gave up, true when the code went to the phone.
bool EnterSimCode(PhoneLink& link, DeskUi& ui, int pinState);

}  // namespace kavlor
