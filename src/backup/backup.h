#pragma once
// The whole phone kept on the computer: a backup reads every kind of data the
// program's views read and keeps it in the program's own files (the local
// phonebook, exports, vCard and vCalendar files, logos and melodies), and a
// restore writes back only what differs, then reads it back to verify.
//
//   BackupPlace place = ProfilePlace(settings);          // or FolderPlace(settings, dir)
//   BackupReport r = RunBackup(link, AllKinds(), place, observer, SystemDateTime());
//   RestoreSession s = PrepareRestore(link, kinds, place, observer);   // read both, diff
//   ... show s.Diffs, ask ...
//   RestoreReport w = ApplyRestore(link, s, undoPlace, observer, SystemDateTime());
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text.h"
#include "link/read_result.h"
#include "services/networks.h"
#include "services/sms.h"
#include "services/status.h"
#include "storage/calendar_entry.h"
#include "storage/contacts_db.h"
#include "storage/phone_capabilities.h"
#include "storage/phonebook_entry.h"
#include "storage/utilities.h"

namespace kavlor {

class FileLock;
class PhoneLink;
struct Settings;

enum class BackupKind : int {
  Phonebook,  // memories ON, ME, FD, SM and the business cards AD
  Calls,      // MC, RC, DC, LD
  Sms,
  Calendar,
  Cards,  // every business card as a vCard file
  Logos,
  Melodies,
  Operators,  // the preferred operators
  Info,       // the device information
};
inline constexpr int kBackupKindCount = 9;
using KindSet = uint16_t;

inline constexpr KindSet KindBit(BackupKind kind) {
  return static_cast<KindSet>(1u << static_cast<int>(kind));
}
inline constexpr bool HasKind(KindSet set, BackupKind kind) {
  return (set & KindBit(kind)) != 0;
}
inline constexpr KindSet AllKinds() {
  return static_cast<KindSet>((1u << kBackupKindCount) - 1);
}
inline constexpr BackupKind KindAt(int index) {
  return static_cast<BackupKind>(index);
}

// "phonebook", "calls", "sms", "calendar", "cards", "logos", "melodies",
// "operators", "info".
std::string_view BackupKindName(BackupKind kind);
// The kind's name for the user, in code page 1250.
Text BackupKindTitle(BackupKind kind);
// "phonebook,sms"; nullopt when a name is not a kind or the list is empty.
std::optional<KindSet> ParseKinds(std::string_view list);
// The kinds a restore can write back (not the call lists or the information).
inline constexpr KindSet RestorableKinds() {
  return static_cast<KindSet>(AllKinds() & ~KindBit(BackupKind::Calls) &
                              ~KindBit(BackupKind::Info));
}

// Where the files of a backup are. The program's own places put the local
// phonebook where the settings keep it and the logos and melodies in their
// folders, so that the desktop program opens them; a folder place puts
// everything in one folder under the same names.
struct BackupPlace {
  std::string Folder;         // the list of the backup, exports, cards, calendar
  std::string PhonebookFile;  // the local phonebook; its contacts table beside it
  std::string LogoFolder;
  std::string MelodyFolder;
  Text FileBase;  // the profile's file base ("KAVLORDE")
};
BackupPlace ProfilePlace(const Settings& settings);
BackupPlace FolderPlace(const Settings& settings, const std::string& folder);
// The list of the backup's files: Folder + FileBase + "_zaloha.txt".
std::string ManifestPath(const BackupPlace& place);

// The phone a backup came from, as it names itself (AT+CGMI, AT+CGMM,
// AT+CGSN).
struct PhoneIdentity {
  Text Maker;
  Text Model;
  Text Imei;
  bool Empty() const { return Maker.empty() && Model.empty() && Imei.empty(); }
  // Another phone: both known and the maker, the model or (when both are
  // known: a backup without the information may lack it) the IMEI differs.
  bool OtherThan(const PhoneIdentity& other) const {
    if (Empty() || other.Empty()) return false;
    return Maker != other.Maker || Model != other.Model ||
           (!Imei.empty() && !other.Imei.empty() && Imei != other.Imei);
  }
};
// "Kavlor S55 (IMEI 350000000000001)", in code page 1250.
Text PhoneTitle(const PhoneIdentity& phone);

// A logo or a melody in its slot (melodies: the cleaned copy).
struct SlotObject {
  int Slot = 0;
  std::string Bytes;
  bool operator==(const SlotObject&) const = default;
};

// What a backup holds, read from the phone or from the files of a backup.
struct PhoneBackup {
  KindSet Kinds = 0;                          // the kinds held completely
  EntryList Phonebook{EntryOrder::ByMemory};  // FD, SM, ME, ON and AD
  // The memories the phonebook was read from: a restore compares only these,
  // so that a memory the backup skipped (NoLoadFD, a phone without cards) is
  // never emptied.
  MemorySet PhonebookMemories = 0;
  ContactList Cards;  // the contacts of AD
  // Each card as the phone keeps it, by slot: what the backup's card files
  // hold and what a restore compares and writes back.
  std::vector<SlotObject> CardObjects;
  EntryList Calls{EntryOrder::ByMemoryIndex};
  // Every stored part on its own, with its raw PDU (never joined).
  SmsList Messages;
  CalendarList Calendar;
  std::vector<SlotObject> Logos;
  std::vector<SlotObject> Melodies;
  NetworkList Operators{NetworkList::Order::ByPosition};
  DeviceInfo Info;
  PhoneIdentity Phone;  // read with every backup
};

struct BackupProgress {
  BackupKind Kind = BackupKind::Phonebook;
  int KindNumber = 0;  // 1 .. KindCount
  int KindCount = 0;
  Text What;  // the memory or slot being read: "SM", "3"
  int Done = 0;
  int Total = 0;
};

// What a backup or restore tells its user and asks of it.
class BackupObserver {
 public:
  virtual ~BackupObserver() = default;
  virtual void Progress(const BackupProgress&) {}
  // Ctrl-C or Escape: stop after the current item.
  virtual bool StopRequested() { return false; }
  // A write failed and the phone waits for this code (a PIN state 1..6):
  // ask for it and enter it; false when the user gave none.
  // A refused code is shown and counts as given: the write is tried again
  // and asks again, as the send command does.
  virtual bool EnterCode(PhoneLink&, int /*pinState*/) { return false; }
  // The folder holds the backup of another phone: whether this backup
  // replaces it. Without an answer it does not.
  virtual bool ReplaceOtherPhone(const PhoneIdentity& /*earlier*/, const PhoneIdentity& /*now*/) {
    return false;
  }
};

enum class KindState {
  NotAsked,
  Complete,
  NotOffered,  // the phone has nothing of this kind (a plain GSM modem)
  CutShort,    // a command refused, the phone silent, or the user stopped it
  NotReached,  // asked, but the backup stopped before it
};

struct KindReport {
  KindState State = KindState::NotAsked;
  // Why a kind was cut short: Refused, Untrusted, NotAnswered or Stopped.
  ReadOutcome Outcome = ReadOutcome::Done;
  int Items = 0;
  std::vector<std::string> Files;
};

struct BackupReport {
  std::array<KindReport, kBackupKindCount> Kinds{};
  bool Stopped = false;      // the user stopped it
  bool PhoneSilent = false;  // the phone stopped answering
  bool Refused = false;      // the phone refused a command of a kind's read, or
                             // twice answered it with what was not its answer
  bool WriteFailed = false;  // a file could not be written (nothing was replaced)
  bool FolderBusy = false;   // another backup or restore holds the folder
  // The folder holds another phone's backup and this one was not to
  // replace it: nothing was written.
  bool OtherPhone = false;
  PhoneIdentity EarlierPhone;  // the phone of the folder's backup, when known
  PhoneIdentity Phone;         // the phone read
  // The lock's name holds what is not the program's lock file (a symbolic
  // link, another user's file): nothing was done.
  std::string ForeignLock;
  // What has the name of a folder of the program's own but is none (a
  // symbolic link, another user's folder): left alone.
  std::vector<std::string> LeftAlone;
  std::string FailedFile;  // the file that could not be written, and why:
  int FailedError = 0;     // an errno value
  // Where the files went: the place's folder, or for a backup cut short the
  // folder that holds what was read.
  std::string Folder;
  std::vector<std::string> Files;
  // What the read learned of the phone where it differs from the phone's
  // record (none with ExactReads); RunBackup stores it after a whole backup.
  std::optional<PhoneCapabilities> Capabilities;

  bool Complete() const {
    return !Stopped && !PhoneSilent && !Refused && !WriteFailed && !FolderBusy &&
           ForeignLock.empty() && !OtherPhone;
  }
};

// One backup or restore at a time per folder: a lock in the place's folder,
// held while the result lives. Taking it first finishes a commit that a
// killed program left (forward when all of its new files are there, back to
// the earlier files otherwise) and removes staging folders of dead
// programs. Not held when another program holds the folder, or when the
// lock's name holds something else than the program's lock file.
struct FolderHold {
  std::shared_ptr<FileLock> Lock;
  bool Busy = false;                   // another program holds the folder
  std::string ForeignLock;             // the lock's path when something else is there
  std::vector<std::string> LeftAlone;  // as BackupReport's
  explicit operator bool() const { return Lock != nullptr; }
};
FolderHold HoldBackupFolder(const BackupPlace& place);
// The same at a program's start: puts right what a killed backup left.
inline void RecoverBackupFolder(const BackupPlace& place) {
  HoldBackupFolder(place);
}

// --- reading the phone ---

// Reads the kinds from the phone into `data`; a kind cut short keeps what was
// read. `report` gets the state and count of each kind.
void ReadPhone(PhoneLink& link, KindSet kinds, PhoneBackup& data, BackupReport& report,
               BackupObserver& observer, const Settings& settings);

// Holds the place's folder, reads the phone and writes the backup. A
// complete backup replaces the place's files as one set (WriteBackup); a
// backup cut short writes what it read into a new folder
// "<FileBase>_neuplna_<stamp>" beside them and changes nothing else.
BackupReport RunBackup(PhoneLink& link, KindSet kinds, const BackupPlace& place,
                       BackupObserver& observer, const Settings& settings,
                       const DateTimeSource& now);

// The cleaned copy of a melody as the melody window makes it (Standard MIDI
// File format 0 without names, texts and system events); empty when the
// bytes are not a Standard MIDI File or the copy does not fit a slot.
std::string CleanMelodyCopy(std::string_view bytes);

// --- the files ---

// Writes `data`'s kinds to the place and merges the place's list of files:
// every file is staged in a folder beside its target, every target checked
// replaceable, and the set renamed into place under a record that lets a
// later HoldBackupFolder finish or undo a commit cut short. A replaced file
// keeps its mode, a new file is its owner's alone, a symbolic link's
// target is replaced. False when a file could not be
// written (`report` names it); nothing was replaced then.
bool WriteBackup(const PhoneBackup& data, BackupReport& report, const BackupPlace& place,
                 const DateTimeSource& now);
// A kind the place's earlier backup held that this read lacks (the phone
// now says it has none, or the phonebook came without the cards) is not a
// complete kind: an answer refused on the way (the query of the maker's
// commands, say) looks just like that.
void CompareWithEarlierBackup(const BackupPlace& place, const PhoneBackup& data,
                              BackupReport& report);
// The phone of the place's backup: its list's, or for a list of an earlier
// version the information file's; empty when unknown.
PhoneIdentity EarlierPhone(const BackupPlace& place);
// What a load found of the backup's files before anything was planned.
struct BackupProof {
  // In: rows of the local phonebook or its contacts table that differ from
  // the backup's are taken as they are now (--accept-changed); never so
  // by default.
  bool AcceptChanged = false;
  std::vector<std::string> Proved;    // bytes or rows as the backup wrote them
  std::vector<std::string> Accepted;  // rows changed since, taken as asked
  // Listed by an earlier version without digests: loaded on their counts.
  std::vector<std::string> Unproved;
  std::string Changed;       // the file that differs from the backup: nothing was loaded
  bool ChangedRows = false;  // it is proved by its rows (AcceptChanged would take it)
  Text Problem;              // what the failed file holds instead (code page 1250), when known
};

// Loads the kinds of a backup that are held completely (and asked for),
// each file proved first by the digest the list holds for it. nullopt when
// the place has no backup list or a file is missing, damaged or changed;
// `error` tells which file failed.
std::optional<PhoneBackup> LoadBackup(const BackupPlace& place, KindSet kinds, std::string& error,
                                      BackupProof* proof = nullptr);

// A card as the phone keeps it: its bytes as read, or (a backup of the
// contacts table alone) the vCard made of the contact.
std::string CardBytes(const PhoneBackup& data, const Contact& card);

// Texts of the files, exposed for tests.
std::string RenderCallsExport(const EntryList& calls, const EntryList* phonebook);
std::string RenderSmsExport(const SmsList& parts, const EntryList* phonebook);
std::string RenderSmsPdus(const SmsList& parts);
bool ParseSmsPdus(std::string_view content, SmsList& parts);
std::string RenderOperatorsExport(const NetworkList& operators);
bool ParseOperatorsExport(std::string_view content, NetworkList& operators);
std::string RenderInfo(const DeviceInfo& info);
// The vCalendar objects of the entries, in index order.
std::string RenderCalendar(const CalendarList& calendar);
// Reads the objects of a calendar file; the indexes are given in order (an
// object without one takes the first free index).
void ParseCalendar(std::string_view content, const std::vector<int>& indexes,
                   CalendarList& calendar);

// --- restore ---

enum class DiffOp { Add, Change, Delete };
struct DiffItem {
  DiffOp Op = DiffOp::Add;
  Text Key;    // the item's place: "SM 3", "AD 5", "7"
  Text Label;  // what it holds, for the user (code page 1250)
};
struct KindDiff {
  int Add = 0;
  int Change = 0;
  int Delete = 0;
  std::vector<DiffItem> Items;
  bool Empty() const { return Items.empty(); }
  void Put(DiffOp op, Text key, Text label);
};

struct RestoreSession {
  KindSet Kinds = 0;  // held by the backup and asked for
  PhoneBackup Backup;
  PhoneBackup Phone;  // the phone's state before the restore
  BackupReport PhoneRead;
  std::array<KindDiff, kBackupKindCount> Diffs{};
  std::string BackupDbf;  // the backup's contacts table, for writing cards
  BackupProof Proof;
  bool PhoneReadComplete() const { return PhoneRead.Complete(); }
  bool NothingToDo() const;
};

// Loads the backup, reads the phone's state of the same kinds and compares.
// nullopt when the backup cannot be loaded (`error` names the file). The
// caller holds the place's folder (HoldBackupFolder) until the restore ends.
// `proof` (when given) says whether changed phonebook rows are accepted
// and gets what the load proved, also when it failed.
std::optional<RestoreSession> PrepareRestore(PhoneLink& link, KindSet kinds,
                                             const BackupPlace& place, BackupObserver& observer,
                                             const Settings& settings, std::string& error,
                                             BackupProof* proof = nullptr);
KindDiff DiffKind(BackupKind kind, const PhoneBackup& backup, const PhoneBackup& phone);

struct KindOutcome {
  int Written = 0;             // items that now read back as the backup has them
  int Refused = 0;             // items whose write the phone refused
  int Unequal = 0;             // items the phone took that do not read back equal
  std::vector<DiffItem> Left;  // the items refused or unequal
};

struct RestoreReport {
  std::array<KindOutcome, kBackupKindCount> Kinds{};
  BackupReport Undo;        // the backup of the phone's state before the writes
  bool UndoFailed = false;  // it could not be written: nothing was restored
  bool Stopped = false;
  bool PhoneSilent = false;
  bool Ok() const;
};

// Writes the phone's state before the restore into `undoPlace`, then writes
// the differences kind by kind, reads them back and compares.
RestoreReport ApplyRestore(PhoneLink& link, RestoreSession& session, const BackupPlace& undoPlace,
                           BackupObserver& observer, const Settings& settings,
                           const DateTimeSource& now);

// "<Folder><FileBase>_pred_obnovou_<stamp>/": where ApplyRestore keeps the
// phone's state.
std::string UndoFolder(const BackupPlace& place, const DateTime& now);

}  // namespace kavlor
