#pragma once
// What each kind of phone accepted in earlier backups, so that the next one
// sends no command the phone is known to refuse. One record per maker, model
// and revision (phones of one kind answer alike, whatever their IMEI), kept
// in ProgramDir + kCapabilitiesFileName, a file of the settings file's form
// in code page 1250:
//
//   [Telefon1]
//   Maker=MOBILIX
//   Model=MX35
//   Revision=1.0
//   Ranges=yes
//   RangeBlock=50
//   Concatenation=?
//   SlotsPerLine=0
//   Memories=FD,SM,ME,AD,ON,DC,LD,MC,RC
//   Objects=BMP 0-3,MID 0-9,VCS 1-100,VCF 1-50
//   Ucs2Names=?
//
// A record that does not read whole is left out, a file of another form
// yields no record: either is learned again and written anew.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text.h"
#include "storage/phonebook_entry.h"

namespace kavlor {

inline constexpr const char* kCapabilitiesFileName = "Kavlor_telefony.ini";

// Learned answers: not tried yet, accepted, refused.
enum class Learned { Unknown, Yes, No };

// An object type's code ("BMP") and its slot range as the phone reports it.
struct ObjectSlots {
  Text Code;
  int Low = 0;
  int High = 0;
  bool operator==(const ObjectSlots&) const = default;
};

struct PhoneCapabilities {
  // The key: the answers of AT+CGMI, AT+CGMM and AT+CGMR.
  Text Maker;
  Text Model;
  Text Revision;
  // Phonebook positions read in ranges (AT+CPBR=a,b), this many a command.
  Learned Ranges = Learned::Unknown;
  int RangeBlock = 0;
  // Object slots read several a command line, this many a line.
  Learned Concatenation = Learned::Unknown;
  int SlotsPerLine = 0;
  // What the phone offers, as this record saw it: a phone that now offers
  // other memories or object slots is not the phone the record knows.
  std::optional<MemorySet> Memories;
  std::optional<std::vector<ObjectSlots>> Objects;
  // Names read back as written in UCS2 (No: the phone offers UCS2 and
  // mangles it, so names go in GSM). An older record without it is Unknown.
  Learned Ucs2Names = Learned::Unknown;

  bool SamePhone(const Text& maker, const Text& model, const Text& revision) const {
    return Maker == maker && Model == model && Revision == revision;
  }
  bool operator==(const PhoneCapabilities&) const = default;
};

// The record of a phone that knows nothing yet.
PhoneCapabilities UnknownPhone(Text maker, Text model, Text revision);

// Whether the file can hold the texts of the key (no line end, comment or
// end-of-file character, no outer blanks) and the record is of one phone.
bool CapabilitiesStorable(const PhoneCapabilities& record);

// The records of a file's content; unreadable records are left out.
std::vector<PhoneCapabilities> ParseCapabilities(std::string_view content);
// The file's content of the records that CapabilitiesStorable allows.
std::string RenderCapabilities(const std::vector<PhoneCapabilities>& records);

// The records of ProgramDir's file; none when it is missing or unreadable.
std::vector<PhoneCapabilities> LoadCapabilities(const std::string& programDir);
// Puts the record in place of the one of the same phone and rewrites the
// file atomically; false when it could not be written (the old file stays).
bool StoreCapabilities(const std::string& programDir, const PhoneCapabilities& record);

// The record of the phone, if any.
const PhoneCapabilities* FindCapabilities(const std::vector<PhoneCapabilities>& records,
                                          const Text& maker, const Text& model,
                                          const Text& revision);

}  // namespace kavlor
