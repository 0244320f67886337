// The session's ring settings: the melody window's lists, switches and
// alert choice reach the phone through here.
#include "desk/desk_session.h"
#include "desk/desk_ui.h"
#include "desk/phone_operation.h"
#include "link/phone_link.h"
#include "services/phone_settings.h"

namespace kavlor {

RingSettings DeskSession::ReadRing(RingRanges& ranges) {
  RingSettings ring;
  PhoneOperation phone(link_, ui_);
  // When the operation can't start, the caller gets all-zero settings and `ranges` is left as it
  // was passed in.
  if (!phone) return ring;
  ranges = QueryRingRanges(link_);
  const RingSetting setting = QueryRing(link_);
  // The values fill RingSettings by position, so their order must match its fields; a braced list
  // also runs the three queries left to right.
  ring = {setting.Type, setting.Volume, QueryVibration(link_), QueryMute(link_),
          QueryAlertMode(link_)};
  return ring;
}

void DeskSession::SetRingTone(RingSettings& ring, int type, int volume) {
  // Type and volume go out as a pair: a volume moved from 2 to 3 sends the unchanged type with it.
  if (type == ring.Type && volume == ring.Volume) return;
  ring.Type = type;
  ring.Volume = volume;
  PhoneOperation phone(link_, ui_);
  if (phone) kavlor::SetRing(link_, type, volume);
}

void DeskSession::SetRingSwitch(RingSettings& ring, RingSwitch which, int value) {
  // A reference, so each assignment to `stored` below lands in the caller's `ring`.
  int& stored = which == RingSwitch::Vibration ? ring.Vibration : ring.Mute;
  if (value == stored) return;
  stored = value;
  PhoneOperation phone(link_, ui_);
  if (!phone) return;
  if (which == RingSwitch::Vibration) {
    SetVibration(link_, value);
    stored = QueryVibration(link_);
  } else {
    SetMute(link_, value);
    stored = QueryMute(link_);
  }
}

void DeskSession::SetAlertMode(RingSettings& ring, int mode) {
  if (mode == ring.AlertMode) return;
  ring.AlertMode = mode;
  PhoneOperation phone(link_, ui_);
  // Unqualified, the name would find this member function instead of the namespace's.
  if (phone) kavlor::SetAlertMode(link_, mode);
}

void DeskSession::RingTest() {
  PhoneOperation phone(link_, ui_);
  if (phone) kavlor::RingTest(link_);
}

}  // namespace kavlor
