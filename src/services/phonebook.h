#pragma once
// The phone's phonebook memories over the link (3GPP TS 27.007 +CPBS, +CPBR,
// +CPBW): select a memory, ask its size, read, write and delete positions,
// and move whole entry lists between the program and the phone.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "encoding/text.h"
#include "link/read_result.h"
#include "storage/phonebook_entry.h"

namespace kavlor {

class PhoneLink;

// Indices are 16-bit; a phone that reports a larger memory is read up to here.
inline constexpr int kMaxPhoneIndex = 32767;

// The answer of AT+CPBS?: the memory the phone reports, its used and total
// positions. Memory is -1 when the answer names none.
struct MemoryReport {
  int Memory = -1;
  int Used = 0;
  int Total = 0;
};

bool SelectMemory(PhoneLink& link, int memory);
// One command each: link.Outcome() tells a refusal from an answer.
MemoryReport QueryMemoryStatus(PhoneLink& link);
MemorySet QuerySupportedMemories(PhoneLink& link);
// Done with the entry; Empty for an empty position (only OK, or the phone's
// "not found"); Refused or NotAnswered as the phone answered.
ReadOutcome ReadEntry(PhoneLink& link, int memory, int index, PhonebookEntry& entry);
bool WriteEntry(PhoneLink& link, const PhonebookEntry& entry);
bool DeleteEntry(PhoneLink& link, int index);

// Reads one memory into the list. Done or Empty only when every position
// asked for was answered; a memory the phone does not select (one that needs
// a PIN, say) or a refused position is Refused, a silent phone NotAnswered,
// Escape Stopped. The memory's status says how far the read saw it.
// A range block above 1 reads that many positions a command (AT+CPBR=a,b);
// a phone that refuses or cuts a range is read one position a command from
// there (and the block set to 0, so that later reads skip ranges), and
// positions a range left out are read again one by one.
ReadOutcome ReadPhonebookMemory(PhoneLink& link, EntryList& list, int memory,
                                PhoneMemories& memories, int* rangeBlock = nullptr);
// The range block of the fast reads.
inline constexpr int kPhonebookRangeBlock = 50;
// The range block of this connection, for ReadPhonebookMemory: ranges until
// the phone refused or cut one.
int* ConnectionRangeBlock(PhoneLink& link);

struct PhonebookWriteOptions {
  bool OnlyChanged = true;
  // The range switch of the send dialog, with IndexMin and IndexMax.
  bool RangeOn = false;
  int32_t IndexMin = 0;
  int32_t IndexMax = 10000;
  // The user agreed to delete phone positions that the list never saw.
  bool DeleteUnseen = false;
};

struct PhonebookWriteReport {
  bool Ok = false;  // every write and deletion asked for was done
  int Written = 0;
  int Deleted = 0;
  std::vector<int> DeletedIndexes;  // the positions the phone emptied, in order
  int NotWritten = 0;  // entries that cannot be placed or that the phone refused (reported)
  int Unseen = 0;      // positions kept because the list never saw them
  std::vector<PhonebookEntry> Refused;  // the entries the phone refused, in order
};

// The entries of `memory` that a write of the list leaves out for want of a
// place (an index outside 1..total, or a second entry for one index: the
// first in list order is written), as positions in the list.
std::vector<size_t> UnplaceableEntries(const EntryList& list, int memory, int total,
                                       const PhonebookWriteOptions& options);

// Writes a list's entries of one memory back to the phone; positions without
// an entry are deleted (with OnlyChanged only up to the used count).
PhonebookWriteReport WritePhonebookMemory(PhoneLink& link, EntryList& list, int memory,
                                          const PhonebookWriteOptions& options,
                                          PhoneMemories& memories);
bool WriteOneEntry(PhoneLink& link, const PhonebookEntry& entry);

// Names go to this phone in UCS2 (it lists "UCS2" in AT+CSCS=?, asked once a
// connection, and has not mangled a UCS2 name): every letter reaches it.
// Without UCS2 a name goes in the GSM alphabet as NameOnPhone says.
bool NamesInUcs2(PhoneLink& link);
// The name as a phone without UCS2 keeps it, in UTF-8.
std::string NameOnPhone(const PhonebookEntry& entry);
// The name loses letters on a phone without UCS2.
bool NameChangesInGsm(const PhonebookEntry& entry);

// The bytes of the SIM's alpha identifier that the name (with its VIP
// mark) takes: the GSM alphabet when it holds the name (or `ucs2` is
// false), else the shortest UCS2 coding (TS 31.102 annex A: 0x80 two bytes
// a unit, 0x81 and 0x82 one byte a character of one 128-character page).
// AT+CPBR=? gives the memory's limit in the same unit.
int NameBytes(const PhonebookEntry& entry, bool ucs2);
// AT+CPBR=? -> +CPBR: (1-250),40,18: the name length of the selected
// memory; 0 when the phone does not say.
int QueryNameLength(PhoneLink& link);

// The phone's record in ProgramDir (Kavlor_telefony.ini) on its UCS2 names:
// read before the phonebook is used (a phone known to mangle them gets GSM),
// kept after a write found them mangled. The phone's identity is asked only
// when there is a record to read or something to keep.
void LoadNameRecord(PhoneLink& link, const std::string& programDir);
void StoreNameRecord(PhoneLink& link, const std::string& programDir);
bool DeleteOneEntry(PhoneLink& link, int memory, int index);

// The name stored for a number (the phone phonebook first, then the local
// one; at least four trailing characters must agree), or the number itself.
Text NameForNumber(const Text& number, const EntryList* phonePhonebook,
                   const EntryList* localPhonebook);
// Puts the international prefix in front of national numbers.
void AddCountryPrefix(EntryList& list, const Text& countryCode);

// Empties the target and copies the phone phonebook into it; the copies per
// memory.
std::array<int, kMemoryCount> CopyPhoneListTo(const EntryList& phonePhonebook, EntryList& target);
// Empties the target, copies the local phonebook into it and marks memories
// FD, SM, ME, AD and ON as read, so that the copy stands for the phone.
void CopyLocalListTo(const EntryList& localPhonebook, EntryList& target, PhoneMemories& memories);

// The memories the phone phonebook view reads through this unit, in order
// (the business cards of AD come from the cards unit).
std::vector<int> PhonebookViewMemories(bool noLoadOn, bool noLoadFd);
// The memories of the call-list view, in order.
inline constexpr std::array<int, 4> kCallListMemories{kMemoryMC, kMemoryRC, kMemoryDC, kMemoryLD};

}  // namespace kavlor
