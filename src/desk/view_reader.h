#pragma once
// The views' prepare step: before a view is drawn, whatever list it shows
// that has not been read since the last reload is read (connecting first,
// with the busy window up). Painting only draws what is here.
#include "desk/app_state.h"
#include "services/objects.h"

namespace kavlor {

class DateTimeSource;
class DeskUi;
class PhoneLink;
struct Settings;

class ViewReader {
 public:
  ViewReader(AppState& state, PhoneLink& link, const Settings& settings, DeskUi& ui,
             const DateTimeSource& today);

  // Reads what `view` lacks. A failed connection ends the step: lists
  // already here stay as they are.
  void Prepare(ViewKind view);
  // The local phonebook from its file, when it is absent.
  void LoadLocal();

 private:
  bool QueryMemorySet();
  // True unless the SIM waits for its PIN or PUK and the user gave none:
  // nothing the SIM keeps is read before the code is in.
  bool SimOpen();
  // Reads the memories in order that the phone has and that are unread;
  // true when one was read.
  bool ReadMemories(const std::vector<int>& memories, EntryList& list);
  void PreparePhonePhonebook();
  void PrepareCallLists();
  // After the phone view read the phone: the local list becomes a copy of
  // it, asking first when that would lose entries; never after a cut read.
  void OfferPhoneCopy(const std::vector<int>& memories);
  template <class Read>
  void ReadBusy(Read read);

  AppState& state_;
  PhoneLink& link_;
  const Settings& settings_;
  DeskUi& ui_;
  const DateTimeSource& today_;
  PhoneObjects objects_;
};

}  // namespace kavlor
