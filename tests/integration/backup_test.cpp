// Backup and restore over the real channel against the simulated phone.
#include "backup/backup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "integration/sim_fixture.h"
#include "services/security.h"
#include "sim/messages.h"
#include "sim/objects.h"
#include "sim/phonebook.h"
#include "storage/settings.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

// Stops after a number of progress reports (Ctrl-C during the backup) and
// enters PIN2 when a write asks for it.
class Observer final : public BackupObserver {
 public:
  void Progress(const BackupProgress& p) override {
    Seen.push_back(p);
    if (stopAfter_ > 0 && --stopAfter_ == 0) stop_ = true;
  }
  bool StopRequested() override { return stop_; }
  bool EnterCode(PhoneLink& link, int pinState) override {
    Codes.push_back(pinState);
    return EnterPin(link, "4321");
  }
  void StopAfter(int reports) { stopAfter_ = reports; }

  std::vector<BackupProgress> Seen;
  std::vector<int> Codes;

 private:
  int stopAfter_ = 0;
  bool stop_ = false;
};

class BackupTest : public SimLinkTest {
 protected:
  BackupTest()
      : folder_(fs::temp_directory_path() / ("kavlor-backup-it-" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    settings.ProgramDir = folder_.string() + "/";
    settings.ProfileFileBase = "KAVLORDE";
    settings.LocalPhoneDir = settings.ProgramDir + "KAVLORDE.csv";
  }
  ~BackupTest() override { fs::remove_all(folder_); }

  BackupPlace Place() const { return ProfilePlace(settings); }
  BackupReport Backup(KindSet kinds = AllKinds()) {
    return RunBackup(link(), kinds, Place(), observer, settings, now);
  }

  Settings settings;
  Observer observer;
  FixedDateTime now{{2024, 5, 21, 10, 15, 0}};
  fs::path folder_;
};

TEST_F(BackupTest, StopsAfterTheCurrentItemAndKeepsWhatWasReadBesideTheEarlierFiles) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Backup().Complete());
  const auto earlier = FolderFiles(folder_);

  // Ctrl-C while the second memory of the phonebook is read.
  observer.StopAfter(2);
  now.Set({2024, 5, 21, 11, 0, 0});
  const BackupReport stopped = Backup();
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_FALSE(stopped.Complete());
  EXPECT_EQ(stopped.Kinds[0].State, KindState::CutShort);
  EXPECT_EQ(stopped.Kinds[1].State, KindState::NotReached);
  EXPECT_EQ(stopped.Kinds[8].State, KindState::NotReached);
  // The memory being read when the stop came was read to its end; nothing after it.
  const std::vector<std::string> commands = phone().Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), std::string("AT+CPBS=\"FD\"")), 1);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), std::string("AT+CPMS=?")), 1);

  EXPECT_EQ(FolderFiles(folder_), earlier);
  const fs::path kept = folder_ / "KAVLORDE_neuplna_20240521T110000";
  EXPECT_EQ(stopped.Folder, kept.string() + "/");
  const auto partial = FolderFiles(kept);
  ASSERT_TRUE(partial.count("KAVLORDE.csv"));
  EXPECT_LT(partial.at("KAVLORDE.csv").size(), earlier.at("KAVLORDE.csv").size());
  EXPECT_NE(partial.at("KAVLORDE_zaloha.txt").find("druh phonebook neuplny"), std::string::npos);

  // A kind not read whole is never restored.
  std::string error;
  const auto loaded = LoadBackup(FolderPlace(settings, kept.string()), AllKinds(), error);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Kinds, 0);
}

TEST_F(BackupTest, ProgressNamesTheKindTheItemAndCounts) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Backup(KindBit(BackupKind::Phonebook) | KindBit(BackupKind::Logos)).Complete());
  ASSERT_FALSE(observer.Seen.empty());
  const BackupProgress& first = observer.Seen.front();
  EXPECT_EQ(first.Kind, BackupKind::Phonebook);
  EXPECT_EQ(first.KindNumber, 1);
  EXPECT_EQ(first.KindCount, 2);
  EXPECT_EQ(first.What, "ON");
  EXPECT_EQ(first.Done, 0);
  EXPECT_EQ(first.Total, 5);  // ON, ME, FD, SM, AD
  const BackupProgress& last = observer.Seen.back();
  EXPECT_EQ(last.Kind, BackupKind::Logos);
  EXPECT_EQ(last.KindNumber, 2);
  EXPECT_EQ(last.Done, last.Total);
}

// A phone that differs from the backup in every way a restore handles: the
// restore changes, adds and deletes, asks for PIN2 for the fixed-dialling
// memory, keeps the phone's earlier state and reads back what the backup has.
TEST_F(BackupTest, RestoreWritesOnlyTheDifferencesAndVerifies) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Backup().Complete());
  phone().WithPhone([](phonesim::Phone& p) {
    auto* book = p.Get<phonesim::PhonebookArea>();
    book->Find("SM")->Slots.erase(1);                                // to add again
    book->Find("ME")->Slots.at(2).Name = "Jiný";  // to change back
    book->Find("ME")->Slots[40] = {"+420777123456", 145, "Navíc"};  // to delete
    book->Find("FD")->Slots.erase(2);                                                  // wants PIN2
    auto* messages = p.Get<phonesim::MessagesArea>();
    messages->Sm.Messages.erase(7);                           // to store again
    messages->Me.Messages.at(1).Status = phonesim::kStoSent;  // another status
    p.Get<phonesim::ObjectsArea>()->Find("BMP")->Objects.erase(2);
  });
  std::string error;
  std::optional<RestoreSession> session =
      PrepareRestore(link(), AllKinds(), Place(), observer, settings, error);
  ASSERT_TRUE(session) << error;
  const KindDiff& book = session->Diffs[static_cast<size_t>(BackupKind::Phonebook)];
  EXPECT_EQ(book.Add, 2);
  EXPECT_EQ(book.Change, 1);
  EXPECT_EQ(book.Delete, 1);
  const KindDiff& sms = session->Diffs[static_cast<size_t>(BackupKind::Sms)];
  EXPECT_EQ(sms.Add, 1);
  EXPECT_EQ(sms.Change, 1);
  EXPECT_EQ(sms.Delete, 0);
  EXPECT_EQ(session->Diffs[static_cast<size_t>(BackupKind::Logos)].Add, 1);
  EXPECT_TRUE(session->Diffs[static_cast<size_t>(BackupKind::Calendar)].Empty());
  EXPECT_TRUE(session->Diffs[static_cast<size_t>(BackupKind::Cards)].Empty());

  phone().ClearCommands();
  const BackupPlace undo = FolderPlace(settings, UndoFolder(Place(), now.Now()));
  const RestoreReport report = ApplyRestore(link(), *session, undo, observer, settings, now);
  EXPECT_TRUE(report.Ok());
  EXPECT_EQ(observer.Codes, std::vector<int>{kSimPin2});
  EXPECT_EQ(report.Kinds[static_cast<size_t>(BackupKind::Phonebook)].Written, 4);
  EXPECT_EQ(report.Kinds[static_cast<size_t>(BackupKind::Sms)].Written, 2);
  // Unchanged kinds are neither written nor read back.
  for (const std::string& command : phone().Commands()) {
    EXPECT_EQ(command.find("\"VCS\""), std::string::npos) << command;
    EXPECT_EQ(command.find("AT^SPLW"), std::string::npos) << command;
  }
  // The phone as it was before, in the dated folder.
  const auto undone = FolderFiles(undo.Folder);
  EXPECT_NE(undone.at("KAVLORDE.csv").find("\"ME\",40,"), std::string::npos);

  // Nothing is left to do.
  std::optional<RestoreSession> again =
      PrepareRestore(link(), AllKinds(), Place(), observer, settings, error);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->NothingToDo());

  // The dated folder undoes the restore: the extra entry is back.
  std::optional<RestoreSession> back =
      PrepareRestore(link(), AllKinds(), undo, observer, settings, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->Diffs[static_cast<size_t>(BackupKind::Phonebook)].Add, 1);
  EXPECT_EQ(back->Diffs[static_cast<size_t>(BackupKind::Phonebook)].Delete, 2);
  now.Set({2024, 5, 21, 10, 30, 0});
  EXPECT_TRUE(ApplyRestore(link(), *back, FolderPlace(settings, UndoFolder(Place(), now.Now())),
                           observer, settings, now)
                  .Ok());
  phone().WithPhone([](phonesim::Phone& p) {
    EXPECT_TRUE(p.Get<phonesim::PhonebookArea>()->Find("ME")->Slots.contains(40));
    EXPECT_FALSE(p.Get<phonesim::MessagesArea>()->Sm.Messages.contains(7));
  });
}

// Ctrl-C while a restore writes: it stops after the kind being written,
// reads nothing back and says so; the phone's earlier state is kept.
TEST_F(BackupTest, RestoreStopsAfterTheKindBeingWritten) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Backup(KindBit(BackupKind::Sms) | KindBit(BackupKind::Logos)).Complete());
  phone().WithPhone([](phonesim::Phone& p) {
    p.Get<phonesim::MessagesArea>()->Sm.Messages.erase(1);
    p.Get<phonesim::ObjectsArea>()->Find("BMP")->Objects.erase(0);
  });
  std::string error;
  std::optional<RestoreSession> session =
      PrepareRestore(link(), AllKinds(), Place(), observer, settings, error);
  ASSERT_TRUE(session) << error;
  observer.StopAfter(1);
  const BackupPlace undo = FolderPlace(settings, UndoFolder(Place(), now.Now()));
  const RestoreReport report = ApplyRestore(link(), *session, undo, observer, settings, now);
  EXPECT_TRUE(report.Stopped);
  EXPECT_FALSE(report.Ok());
  EXPECT_TRUE(fs::exists(undo.Folder + "KAVLORDE_zpravy.pdu"));
  phone().WithPhone([](phonesim::Phone& p) {
    EXPECT_TRUE(p.Get<phonesim::MessagesArea>()->Sm.Messages.contains(1));
    EXPECT_FALSE(p.Get<phonesim::ObjectsArea>()->Find("BMP")->Objects.contains(0));
  });
}

// A memory the backup did not read (here the fixed-dialling memory, skipped
// by NoLoadFD) is neither compared nor emptied by a later restore.
TEST_F(BackupTest, RestoreLeavesTheMemoriesTheBackupSkipped) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  settings.NoLoadFD = true;
  ASSERT_TRUE(Backup(KindBit(BackupKind::Phonebook)).Complete());
  settings.NoLoadFD = false;
  std::string error;
  std::optional<RestoreSession> session =
      PrepareRestore(link(), KindBit(BackupKind::Phonebook), Place(), observer, settings, error);
  ASSERT_TRUE(session) << error;
  EXPECT_TRUE(session->NothingToDo());
  EXPECT_TRUE(MemoryInSet(session->Phone.PhonebookMemories, kMemoryFD));
  EXPECT_FALSE(MemoryInSet(session->Backup.PhonebookMemories, kMemoryFD));
}

// A backup file is outside input: a PDU that is not hexadecimal makes the
// file unusable, and none of it reaches the line; the service refuses such
// a PDU on its own too.
TEST_F(BackupTest, AStoredMessageThatIsNotHexadecimalNeverReachesThePhone) {
  ASSERT_TRUE(StartPhone());
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Backup(KindBit(BackupKind::Sms)).Complete());
  {
    std::ofstream pdus(folder_ / "KAVLORDE_zpravy.pdu", std::ios::binary | std::ios::app);
    pdus << "\"SM\",20,2,\"0011 AT+CFUN=0\"\r\n";
  }
  phone().ClearCommands();
  std::string error;
  EXPECT_FALSE(
      PrepareRestore(link(), KindBit(BackupKind::Sms), Place(), observer, settings, error));
  EXPECT_EQ(error, (folder_ / "KAVLORDE_zpravy.pdu").string());
  EXPECT_FALSE(StoreSmsPdu(link(), kSmsMemorySM, 2, "0011 AT+CFUN=0"));
  EXPECT_TRUE(phone().Commands().empty());
}

// A card keeps what the phone held: the backup's file has its bytes, and a
// restore compares and writes those bytes, whatever the program would make
// of the contact.
TEST_F(BackupTest, ACardGoesBackAsThePhoneHeldIt) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Novak;Petr\r\nTEL;CELL;PREF:+420 (0)603 000 003\r\n"
      "END:VCARD\r\n";
  ASSERT_TRUE(StartPhone());
  phone().WithPhone(
      [&](phonesim::Phone& p) { p.Get<phonesim::ObjectsArea>()->Find("vcf")->Objects[7] = card; });
  ASSERT_TRUE(Connect());
  const KindSet cards = KindBit(BackupKind::Cards);
  ASSERT_TRUE(Backup(cards).Complete());
  EXPECT_EQ(FolderFiles(folder_).at("KAVLORDE_AD7.VCF"), card);

  std::string error;
  std::optional<RestoreSession> same =
      PrepareRestore(link(), cards, Place(), observer, settings, error);
  ASSERT_TRUE(same) << error;
  EXPECT_TRUE(same->NothingToDo());

  phone().WithPhone(
      [](phonesim::Phone& p) { p.Get<phonesim::ObjectsArea>()->Find("vcf")->Objects.erase(7); });
  std::optional<RestoreSession> session =
      PrepareRestore(link(), cards, Place(), observer, settings, error);
  ASSERT_TRUE(session) << error;
  EXPECT_EQ(session->Diffs[static_cast<size_t>(BackupKind::Cards)].Add, 1);
  const RestoreReport report =
      ApplyRestore(link(), *session, FolderPlace(settings, UndoFolder(Place(), now.Now())),
                   observer, settings, now);
  EXPECT_TRUE(report.Ok());
  phone().WithPhone([&](phonesim::Phone& p) {
    EXPECT_EQ(p.Get<phonesim::ObjectsArea>()->Find("vcf")->Objects.at(7), card);
  });
}

}  // namespace
}  // namespace kavlor::testing
