#include "backup/backup.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>

#include "backup/staged_files.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "media/midi_file.h"
#include "services/cards_calendar.h"
#include "services/objects.h"
#include "services/phonebook.h"
#include "storage/atomic_file.h"
#include "storage/local_phonebook.h"
#include "storage/phone_capabilities.h"
#include "storage/settings.h"
#include "storage/vcard.h"

namespace kavlor {
namespace {

struct KindNames {
  std::string_view Name;
  const char* Title;  // UTF-8
};
constexpr std::array<KindNames, kBackupKindCount> kKindNames{{
    {"phonebook", "Telefonní seznam"},
    {"calls", "Seznamy volání"},
    {"sms", "Zprávy SMS"},
    {"calendar", "Kalendář"},
    {"cards", "Vizitky"},
    {"logos", "Loga"},
    {"melodies", "Melodie"},
    {"operators", "Preferovaní operátoři"},
    {"info", "Informace o telefonu"},
}};

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Reads the kinds in order, reporting each step; stops for good when the
// user asks or the phone falls silent.
class PhoneReader {
 public:
  PhoneReader(PhoneLink& link, KindSet kinds, PhoneBackup& data, BackupReport& report,
              BackupObserver& observer, const Settings& settings)
      : link_(link),
        kinds_(kinds),
        data_(data),
        report_(report),
        observer_(observer),
        settings_(settings),
        objects_(link) {
    objects_.LineReads = !settings.ExactReads;
  }

  void Run() {
    for (int k = 0; k < kBackupKindCount; ++k) {
      if (HasKind(kinds_, KindAt(k))) ++kindCount_;
    }
    ReadKinds();
    if (recordKey_) Learn();
    Identify();
  }

 private:
  void ReadKinds() {
    for (int k = 0; k < kBackupKindCount; ++k) {
      const BackupKind kind = KindAt(k);
      if (!HasKind(kinds_, kind)) continue;
      ++kindNumber_;
      KindReport& entry = report_.Kinds[static_cast<size_t>(k)];
      if (Halted()) {
        entry.State = KindState::NotReached;
        continue;
      }
      kind_ = kind;
      outcome_ = ReadOutcome::Done;
      const bool offered = ReadKind(kind, entry.Items);
      if (link_.SetupRefused) Note(ReadOutcome::Refused);
      if (outcome_ == ReadOutcome::Stopped) report_.Stopped = true;
      if (!offered) {
        entry.State = KindState::NotOffered;
      } else if (!ReadSucceeded(outcome_) || Halted()) {
        entry.State = KindState::CutShort;
        entry.Outcome = ReadSucceeded(outcome_) ? ReadOutcome::Stopped : outcome_;
        if (entry.Outcome == ReadOutcome::Refused || entry.Outcome == ReadOutcome::Untrusted)
          report_.Refused = true;
      } else {
        entry.State = KindState::Complete;
        data_.Kinds |= KindBit(kind);
      }
    }
  }

  bool Halted() const { return report_.Stopped || report_.PhoneSilent; }

  // The phone the backup comes from, from what the read asked anyway: the
  // information (maker, model, IMEI), else the identity that named the
  // phone's record.
  void Identify() {
    const DeviceInfo& info = HasKind(data_.Kinds, BackupKind::Info) ? data_.Info : identity_;
    data_.Phone = {info.Manufacturer, info.Model, info.Imei};
  }

  // A kind is whole only when every command of its read was answered as
  // expected; the worst answer is kept.
  ReadOutcome Note(ReadOutcome outcome) {
    outcome_ = Combine(outcome_, outcome);
    return outcome;
  }

  // Before a step: what is read, the step of the kind's steps.
  void Step(const Text& what, int done, int total) {
    observer_.Progress({kind_, kindNumber_, kindCount_, what, done, total});
  }

  // After a step: false when the backup must stop here.
  bool Continue() {
    if (link_.TimeoutSeen) report_.PhoneSilent = true;
    if (observer_.StopRequested()) report_.Stopped = true;
    return !Halted();
  }

  // Whether the phone offers the object type; a refused catalogue leaves
  // the kind offered but not read.
  bool Objects(int type) {
    if (!HasObjectStore(link_)) return false;
    if (!catalogueRead_) {
      catalogueOutcome_ = KnowPhone() ? objects_.QueryObjectTypes() : ReadOutcome::NotAnswered;
      catalogueRead_ = true;
      if (ReadSucceeded(catalogueOutcome_)) CheckRecord(&PhoneCapabilities::Objects, Slots());
    }
    if (!ReadSucceeded(catalogueOutcome_)) {
      Note(catalogueOutcome_);
      return true;
    }
    return objects_.Catalogue.Offers(type);
  }

  // True when the phone offers the kind; `items` counts what was read.
  bool ReadKind(BackupKind kind, int& items) {
    link_.TimeoutSeen = false;
    switch (kind) {
      case BackupKind::Phonebook:
        return ReadPhonebook(items);
      case BackupKind::Calls:
        return ReadCalls(items);
      case BackupKind::Sms:
        return ReadSms(items);
      case BackupKind::Calendar:
        return ReadCalendar(items);
      case BackupKind::Cards:
        return ReadCards(items);
      case BackupKind::Logos:
        return ReadSlots(kObjectBmp, data_.Logos, items);
      case BackupKind::Melodies:
        return ReadSlots(kObjectMid, data_.Melodies, items);
      case BackupKind::Operators:
        return ReadOperators(items);
      case BackupKind::Info:
        return ReadInfo(items);
    }
    return false;
  }

  // Reads the memories in order; a memory not read to its end cuts the kind.
  void ReadMemories(const std::vector<int>& memories, EntryList& list) {
    for (size_t i = 0; i < memories.size(); ++i) {
      const int memory = memories[i];
      Step(Text(MemoryCode(memory)), static_cast<int>(i), static_cast<int>(memories.size()));
      if (memory == kMemoryAD) {
        ReadCardObjects();
        ContactsToEntries(data_.Cards, list);
      } else {
        const bool ranged = rangeBlock_ > 1;
        Note(ReadPhonebookMemory(link_, list, memory, memories_, &rangeBlock_));
        const MemoryStatus& status = memories_.Status[static_cast<size_t>(memory)];
        if (ranged && status.Total > 0) rangesTried_ = true;
        if (status.SeenUpTo < status.Total) Note(ReadOutcome::Refused);
      }
      if (&list == &data_.Phonebook) {
        data_.PhonebookMemories = WithMemory(data_.PhonebookMemories, memory);
      }
      if (!Continue()) return;
    }
    Step(Text(), static_cast<int>(memories.size()), static_cast<int>(memories.size()));
  }

  // The memories of the phone phonebook view or of the call lists that the
  // phone has, AD with the phonebook.
  std::vector<int> Memories(BackupKind kind) {
    if (!memoriesQueried_ && !KnowPhone()) {
      memoriesOutcome_ = ReadOutcome::NotAnswered;
      memoriesQueried_ = true;
    }
    if (!memoriesQueried_) {
      memories_.SupportedMemories = QuerySupportedMemories(link_);
      memoriesOutcome_ = link_.Outcome();
      if (HasObjectStore(link_)) {
        objects_.Catalogue = ObjectCatalogue();
        catalogueOutcome_ = AddCardsMemory(objects_, memories_);
        catalogueRead_ = true;
        if (ReadSucceeded(catalogueOutcome_)) CheckRecord(&PhoneCapabilities::Objects, Slots());
      }
      memoriesQueried_ = true;
      if (ReadSucceeded(memoriesOutcome_))
        CheckRecord(&PhoneCapabilities::Memories, memories_.SupportedMemories);
    }
    Note(memoriesOutcome_);
    if (kind == BackupKind::Phonebook && !ReadSucceeded(catalogueOutcome_)) Note(catalogueOutcome_);
    std::vector<int> wanted;
    if (kind == BackupKind::Phonebook) {
      wanted = PhonebookViewMemories(settings_.NoLoadON, settings_.NoLoadFD);
      wanted.push_back(kMemoryAD);
    } else {
      wanted.assign(kCallListMemories.begin(), kCallListMemories.end());
    }
    std::erase_if(wanted, [&](int m) { return !MemoryInSet(memories_.SupportedMemories, m); });
    return wanted;
  }

  bool ReadPhonebook(int& items) {
    const std::vector<int> memories = Memories(BackupKind::Phonebook);
    if (!Continue()) return true;
    ReadMemories(memories, data_.Phonebook);
    items = static_cast<int>(data_.Phonebook.size());
    return true;
  }

  bool ReadCalls(int& items) {
    const std::vector<int> memories = Memories(BackupKind::Calls);
    if (!Continue()) return true;
    ReadMemories(memories, data_.Calls);
    items = static_cast<int>(data_.Calls.size());
    return true;
  }

  bool ReadSms(int& items) {
    Step(Text(), 0, 1);
    Note(ReadAllSmsParts(link_, data_.Messages));
    items = static_cast<int>(data_.Messages.Size());
    if (Continue()) Step(Text(), 1, 1);
    return true;
  }

  bool ReadCalendar(int& items) {
    if (!Objects(kObjectVcs)) return false;
    Step(Text(), 0, 1);
    std::optional<CalendarList> calendar;
    Note(ReadAllCalendar(objects_, calendar));
    data_.Calendar = std::move(*calendar);
    items = static_cast<int>(data_.Calendar.size());
    if (Continue()) Step(Text(), 1, 1);
    return true;
  }

  bool ReadCards(int& items) {
    if (!Objects(kObjectVcf)) return false;
    if (!cardsRead_) {
      Step(Text(), 0, 1);
      ReadCardObjects();
      if (!Continue()) return true;
    }
    Note(cardsOutcome_);
    items = static_cast<int>(data_.Cards.size());
    Step(Text(), 1, 1);
    return true;
  }

  // The cards with their bytes as read: once for the phonebook's memory AD
  // and the cards kind.
  void ReadCardObjects() {
    data_.Cards.Clear();
    data_.CardObjects.clear();
    int items = 0;
    const ReadOutcome before = std::exchange(outcome_, ReadOutcome::Done);
    if (Objects(kObjectVcf)) ReadSlots(kObjectVcf, data_.CardObjects, items, false);
    cardsOutcome_ = outcome_;
    outcome_ = Combine(before, cardsOutcome_);
    // A card the program cannot read is left out of both.
    std::erase_if(data_.CardObjects, [&](const SlotObject& card) {
      return !ContactFromVCard(data_.Cards, card.Slot, ReadVCard(card.Bytes));
    });
    cardsRead_ = true;
  }

  // Every slot of an object range; melodies as their cleaned copy.
  bool ReadSlots(int type, std::vector<SlotObject>& objects, int& items, bool steps = true) {
    if (!Objects(type)) return false;
    const SlotRange range = objects_.Catalogue.Range(type);
    const int total = std::max(0, range.High - range.Low + 1);
    std::string bytes;
    SlotReader reader(objects_, type, range, kObjectCapacity);
    for (int slot = range.Low; slot <= range.High; ++slot) {
      if (steps) Step(IntToText(slot), slot - range.Low, total);
      // Empty or refused slots are ordinary in a bulk read.
      const bool showErrors = link_.ShowErrors;
      link_.ShowErrors = false;
      const ReadOutcome read = reader.Read(slot, bytes);
      link_.ShowErrors = showErrors;
      if (read == ReadOutcome::Done) {
        objects.push_back({slot, type == kObjectMid ? CleanMelody(bytes) : bytes});
      } else {
        // A slot that did not read whole leaves a gap the restore would
        // close by deleting: the kind is not complete.
        Note(read);
      }
      if (!Continue()) return true;
    }
    items = static_cast<int>(objects.size());
    if (steps) Step(Text(), total, total);
    return true;
  }

  // The cleaned copy that the melody window saves; bytes that are not a
  // Standard MIDI File are kept as they came rather than lost.
  static std::string CleanMelody(const std::string& bytes) {
    std::string copy = CleanMelodyCopy(bytes);
    return copy.empty() ? bytes : copy;
  }

  bool ReadOperators(int& items) {
    if (!HasPreferredOperators(link_)) return false;
    Step(Text(), 0, 2);
    NetworkLists lists;
    Note(ReadKnownNetworks(link_, lists));
    if (!Continue()) return true;
    Step(Text(), 1, 2);
    Note(ReadPreferredOperators(link_, lists));
    if (lists.Preferred) data_.Operators = std::move(*lists.Preferred);
    items = static_cast<int>(data_.Operators.size());
    if (Continue()) Step(Text(), 2, 2);
    return true;
  }

  bool ReadInfo(int& items) {
    Step(Text(), 0, 1);
    // The maker, model and firmware that named the record are not asked twice.
    const bool identityRead = identityOutcome_ && *identityOutcome_ != ReadOutcome::NotAnswered;
    if (identityRead) {
      Note(*identityOutcome_);
      data_.Info = identity_;
    }
    Note(ReadDeviceInfo(link_, data_.Info, identityRead));
    items = 1;
    if (Continue()) Step(Text(), 1, 1);
    return true;
  }

  // Once, before the first command a record can spare: the phone's maker,
  // model and firmware, and what the record of that phone knows. False when
  // the phone did not answer; a refusal only leaves the phone unknown.
  bool KnowPhone() {
    if (settings_.ExactReads) return true;
    if (!identityOutcome_) LoadRecord();
    return *identityOutcome_ != ReadOutcome::NotAnswered;
  }

  void LoadRecord() {
    identityOutcome_ = ReadIdentity(link_, identity_);
    if (!ReadSucceeded(*identityOutcome_)) return;
    learned_ = UnknownPhone(identity_.Manufacturer, identity_.Model, identity_.Firmware);
    if (!CapabilitiesStorable(learned_)) return;
    recordKey_ = true;
    const std::vector<PhoneCapabilities> records = LoadCapabilities(settings_.ProgramDir);
    const PhoneCapabilities* record =
        FindCapabilities(records, learned_.Maker, learned_.Model, learned_.Revision);
    if (record == nullptr) return;
    known_ = *record;
    learned_ = *record;
    if (record->Ucs2Names == Learned::No) link_.Ucs2NamesRefused = true;
    if (record->Ranges == Learned::No) rangeBlock_ = 0;
    if (record->Ranges == Learned::Yes && record->RangeBlock > 1) rangeBlock_ = record->RangeBlock;
    if (record->Concatenation != Learned::Unknown) {
      objects_.Lines.Concatenation = record->Concatenation == Learned::Yes
                                         ? SlotLines::Verdict::Accepted
                                         : SlotLines::Verdict::Refused;
      if (record->SlotsPerLine > 1) objects_.Lines.SlotsPerLine = record->SlotsPerLine;
    }
  }

  // The object types and slots the phone reports, as the record keeps them.
  std::vector<ObjectSlots> Slots() const {
    std::vector<ObjectSlots> slots;
    for (const int type : {kObjectBmp, kObjectMid, kObjectVcs, kObjectVcf}) {
      if (!objects_.Catalogue.Offers(type)) continue;
      const SlotRange range = objects_.Catalogue.Range(type);
      slots.push_back({Text(ObjectTypeCode(type)), range.Low, range.High});
    }
    return slots;
  }

  // A phone that offers other memories or objects than its record says is
  // not the phone the record knows (phones of several kinds may give one
  // name): it is learned afresh.
  template <typename T>
  void CheckRecord(std::optional<T> PhoneCapabilities::*field, const T& seen) {
    if (!recordKey_) return;
    if (known_ && ((*known_).*field) && *((*known_).*field) != seen) {
      known_.reset();
      learned_ = UnknownPhone(learned_.Maker, learned_.Model, learned_.Revision);
      if (!rangesTried_) rangeBlock_ = kPhonebookRangeBlock;
      objects_.Lines = SlotLines();
    }
    learned_.*field = seen;
  }

  // What this read learned, for the record when it differs from it.
  void Learn() {
    if (rangesTried_) {
      learned_.Ranges = rangeBlock_ > 1 ? Learned::Yes : Learned::No;
      learned_.RangeBlock = std::max(rangeBlock_, 0);
    }
    if (objects_.Lines.Concatenation != SlotLines::Verdict::Unknown) {
      const bool accepted = objects_.Lines.Concatenation == SlotLines::Verdict::Accepted;
      learned_.Concatenation = accepted ? Learned::Yes : Learned::No;
      learned_.SlotsPerLine = accepted ? objects_.Lines.SlotsPerLine : 0;
    }
    if (!known_ || *known_ != learned_) report_.Capabilities = learned_;
  }

  PhoneLink& link_;
  KindSet kinds_;
  PhoneBackup& data_;
  BackupReport& report_;
  BackupObserver& observer_;
  const Settings& settings_;
  // Phonebook positions a command; 0 once the phone refused a range.
  int rangeBlock_ = settings_.ExactReads ? 0 : kPhonebookRangeBlock;
  bool rangesTried_ = false;  // a memory was read in ranges (or tried to be)
  // The phone's record: the outcome of reading its name, whether the name
  // can key a record, the record as loaded while it fits the phone, and
  // what this read learns.
  std::optional<ReadOutcome> identityOutcome_;
  DeviceInfo identity_;
  bool recordKey_ = false;
  std::optional<PhoneCapabilities> known_;
  PhoneCapabilities learned_;
  PhoneObjects objects_;
  PhoneMemories memories_;
  bool memoriesQueried_ = false;
  bool catalogueRead_ = false;
  bool cardsRead_ = false;
  BackupKind kind_ = BackupKind::Phonebook;
  ReadOutcome outcome_ = ReadOutcome::Done;  // of the kind being read
  ReadOutcome memoriesOutcome_ = ReadOutcome::Done;
  ReadOutcome catalogueOutcome_ = ReadOutcome::Done;
  ReadOutcome cardsOutcome_ = ReadOutcome::Done;
  int kindNumber_ = 0;
  int kindCount_ = 0;
};

}  // namespace

std::string_view BackupKindName(BackupKind kind) {
  return kKindNames[static_cast<size_t>(kind)].Name;
}

Text BackupKindTitle(BackupKind kind) {
  return Utf8ToCp1250(kKindNames[static_cast<size_t>(kind)].Title);
}

std::optional<KindSet> ParseKinds(std::string_view list) {
  KindSet kinds = 0;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    auto found = std::find_if(kKindNames.begin(), kKindNames.end(),
                              [&](const KindNames& k) { return k.Name == name; });
    if (found == kKindNames.end()) return std::nullopt;
    kinds |= KindBit(KindAt(static_cast<int>(found - kKindNames.begin())));
    if (comma == std::string_view::npos) return kinds;
    list.remove_prefix(comma + 1);
  }
}

std::string CleanMelodyCopy(std::string_view bytes) {
  std::vector<uint8_t> copy(kMelodyCopyCapacity);
  MidiFile file;
  const size_t length = ReadMidiData(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), false, file, copy);
  return std::string(reinterpret_cast<const char*>(copy.data()), length);
}

BackupPlace ProfilePlace(const Settings& settings) {
  BackupPlace place;
  place.Folder = WithSlash(settings.ProgramDir);
  place.PhonebookFile = settings.LocalPhoneDir;
  place.LogoFolder = WithSlash(settings.BmpDir.empty() ? settings.ProgramDir : settings.BmpDir);
  place.MelodyFolder = WithSlash(settings.MidiDir.empty() ? settings.ProgramDir : settings.MidiDir);
  place.FileBase = settings.ProfileFileBase;
  if (place.PhonebookFile.empty()) place.PhonebookFile = place.Folder + place.FileBase + ".csv";
  return place;
}

BackupPlace FolderPlace(const Settings& settings, const std::string& folder) {
  BackupPlace place = ProfilePlace(settings);
  place.Folder = WithSlash(folder);
  place.PhonebookFile = place.Folder + FileNameOf(place.PhonebookFile);
  place.LogoFolder = place.Folder;
  place.MelodyFolder = place.Folder;
  return place;
}

std::string ManifestPath(const BackupPlace& place) {
  return place.Folder + place.FileBase + "_zaloha.txt";
}

void ReadPhone(PhoneLink& link, KindSet kinds, PhoneBackup& data, BackupReport& report,
               BackupObserver& observer, const Settings& settings) {
  PhoneReader(link, kinds, data, report, observer, settings).Run();
}

BackupReport RunBackup(PhoneLink& link, KindSet kinds, const BackupPlace& place,
                       BackupObserver& observer, const Settings& settings,
                       const DateTimeSource& now) {
  BackupReport report;
  std::error_code error;
  std::filesystem::create_directories(place.Folder, error);
  const FolderHold held = HoldBackupFolder(place);
  report.LeftAlone = held.LeftAlone;
  if (!held) {
    report.FolderBusy = held.Busy;
    report.ForeignLock = held.ForeignLock;
    report.Folder = place.Folder;
    return report;
  }
  auto data = std::make_unique<PhoneBackup>();
  ReadPhone(link, kinds, *data, report, observer, settings);
  report.Phone = data->Phone;
  report.EarlierPhone = EarlierPhone(place);
  if (!data->Phone.OtherThan(report.EarlierPhone)) {
    CompareWithEarlierBackup(place, *data, report);
  } else if (report.Complete() && !observer.ReplaceOtherPhone(report.EarlierPhone, data->Phone)) {
    // Kinds this phone lacks are its own, not refusals; the other phone's
    // backup stays as it is.
    report.OtherPhone = true;
    report.Folder = place.Folder;
    return report;
  }
  BackupPlace target = place;
  if (!report.Complete()) {
    // What was read goes beside the earlier files, never over them.
    target =
        FolderPlace(settings, place.Folder + place.FileBase + "_neuplna_" + StampFormat(now.Now()));
  }
  report.Folder = target.Folder;
  // The folder of a backup cut short is the program's own: never another's
  // or one reached through a link.
  if (target.Folder != place.Folder) {
    if (const int cause = MakeOwnFolder(target.Folder); cause != 0) {
      report.WriteFailed = true;
      report.FailedFile = target.Folder;
      report.FailedError = cause;
      return report;
    }
  }
  if (!WriteBackup(*data, report, target, now)) report.WriteFailed = true;
  // Only a whole backup changes the record: one cut short changes nothing
  // beside its own folder, and a stop or a silent phone is no refusal. A
  // record that cannot be written costs the next backup its savings alone.
  if (report.Capabilities && report.Complete())
    StoreCapabilities(settings.ProgramDir, *report.Capabilities);
  return report;
}

}  // namespace kavlor
