#pragma once
// The networks the phone sees, its table of known network names and its list
// of preferred operators (AT+COPS=?, AT+COPN, AT^SPLR, AT^SPLW).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "encoding/text.h"
#include "link/read_result.h"

namespace kavlor {

class PhoneLink;

struct NetworkEntry {
  // Available networks: the phone's status 0 unknown, 1 available, 2 current,
  // 3 forbidden; preferred operators: the position; known networks: 0.
  int16_t Status = 0;
  int16_t Extra = 0;  // available networks: the third field read as a number
  Text Name;          // at most 32 characters
  int32_t Code = 0;   // MCC * 100 + MNC, e.g. 23002

  bool operator==(const NetworkEntry&) const = default;
};

inline constexpr size_t kMaxNetworkName = 32;
// A preferred-operator range never spans more positions than this, whatever
// the phone answers (the write sends one command per position).
inline constexpr int kMaxPreferredPositions = 500;

// A sorted list without duplicate keys: an entry whose key is present
// already is not added.
class NetworkList {
 public:
  enum class Order {
    ByCountry,   // Czech order of the country names, then code
    ByPosition,  // Status
  };
  explicit NetworkList(Order order) : order_(order) {}

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const NetworkEntry& operator[](size_t position) const { return entries_[position]; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  // False when an entry with the same key is present.
  bool Insert(NetworkEntry entry);
  void Remove(size_t position) { entries_.erase(entries_.begin() + static_cast<long>(position)); }

 private:
  int Compare(const NetworkEntry& a, const NetworkEntry& b) const;

  Order order_;
  std::vector<NetworkEntry> entries_;
};

// The three lists; a list that has not been read is absent.
struct NetworkLists {
  std::optional<NetworkList> Available;
  std::optional<NetworkList> Known;
  std::optional<NetworkList> Preferred;
};

// AT+COPS=? with `availNetsTimeOut` (hundredths of a second) as the answer
// time-out; the search may take long.
ReadOutcome ReadAvailableNetworks(PhoneLink& link, NetworkLists& lists, int availNetsTimeOut);
// AT+COPN, then the built-in Czech networks the phone's table lacks (also
// when the phone refused its table: the outcome says so).
ReadOutcome ReadKnownNetworks(PhoneLink& link, NetworkLists& lists);
// The phone keeps a list of preferred operators (the maker's AT^SPLR and
// AT^SPLW).
bool HasPreferredOperators(const PhoneLink& link);
// AT^SPLR over the phone's range; names from the known networks. Empty
// without asking when the phone has no such list.
ReadOutcome ReadPreferredOperators(PhoneLink& link, NetworkLists& lists);
// AT^SPLW for every position of the phone's range: the entry there, or an
// empty position. True when the phone confirmed every position; one whose
// answer was not its own is read back, not written again.
bool WritePreferredOperators(PhoneLink& link, const NetworkLists& lists);

// The preferred operator at a position; nullptr when none.
const NetworkEntry* FindPreferred(const NetworkList& preferred, int position);
// The smallest position from 1 up that no entry holds.
int FirstFreePosition(const NetworkList& preferred);
// The last group of exactly five digits in the text (23002 of
// "Česká republika <EUROTEL - CZ> 23002"); 0 when there is none.
int32_t NetworkCodeFromText(std::string_view text);
// "Česká republika <EUROTEL - CZ> 23002", cut to 39 characters.
Text KnownNetworkLabel(const NetworkEntry& entry);

// Adding or editing a preferred operator, as the dialog confirms it.
enum class PreferredOutcome {
  Applied,
  NeedsOverwrite,  // ask text 39 (caption text 34); call again with overwrite
  Refused,         // no five-digit code in the label: show text 38
  BadPosition,     // the position field is not a position
};
// `label`: the chosen or typed network label; `positionField`: the dialog's
// position text (empty: the first free position); `editedPosition`: the
// position of the entry being edited, nullopt when adding.
PreferredOutcome ApplyPreferredOperator(NetworkList& preferred, const NetworkList* known,
                                        std::string_view label, std::string_view positionField,
                                        std::optional<int> editedPosition, bool overwrite);

}  // namespace kavlor
