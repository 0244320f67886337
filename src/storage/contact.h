#pragma once
// The phone's rich address-book record, as carried by vCard objects and kept
// in the local contacts table.
#include <cstdint>

#include "encoding/phone_text.h"
#include "encoding/text.h"

namespace kavlor {

struct Contact {
  Text Rev;          // revision stamp, at most 20 characters (YYYYMMDDThhmmss)
  Text Category;     // "VIP" marks a VIP contact
  Text DisplayName;  // formatted name (vCard FN)
  Text Name;         // family name;given name (vCard N)
  // Seven parts separated by ';': post office box, extended address, street,
  // city, region, postcode, country (vCard ADR).
  Text Address;
  Text Company;  // vCard ORG
  Text TelHome;
  Text TelWork;
  Text TelCell;
  Text TelFax;
  Text Email;
  Text Url;
  // BDAY as received; empty when the card had none (an absent birthday stays
  // absent rather than becoming "00000000").
  Text Birthday;
  // The names as a UTF-8 card gave them, where the code page cannot hold
  // them (see TextForPhone).
  PhoneText PhoneDisplayName;
  PhoneText PhoneName;
  int16_t Index = 0;      // index in the phone's contact store: the key
  int32_t RecordNo = -1;  // record in the contacts table, -1 while it has none
};

}  // namespace kavlor
