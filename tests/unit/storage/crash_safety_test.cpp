// A writer killed midway, or stopped by a full disk, leaves the old file
// whole: the settings file, the local phonebook file and the contacts table.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "storage/contacts_db.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "temp_folder.h"

namespace kavlor {
namespace {

// The saves take the date from here, so saving the same data again gives the same bytes, which the
// comparisons rest on.
const FixedDateTime kToday(DateTime{2024, 3, 9, 12, 0, 0});

// Temporary files a writer leaves in the folder; `remove` deletes them.
bool TemporaryFiles(const std::string& folder, bool remove = false) {
  // The folder's path must end in a slash, as names are appended to it directly. A folder that
  // cannot be opened counts as having no temporary files.
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.find(".tmp") == std::string::npos) continue;
    found = true;
    if (remove) unlink((folder + name).c_str());
  }
  closedir(dir);
  return found;
}

// Runs `save(version)` for versions 0, 1, 0, ... in a child until the child
// is caught with a temporary file in the folder and killed; then the file
// must hold one whole version.
void KillWritersMidway(const std::string& folder, const std::string& path,
                       const std::function<bool(int version)>& save,
                       const std::string versions[2]) {
  // Puts a known file in place and proves that save(0) writes exactly versions[0], which the check
  // after the kill relies on.
  ASSERT_TRUE(save(0));
  ASSERT_EQ(testing::ReadFile(path), versions[0]);
  for (int round = 0; round < 3; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The xor swaps the versions: 1, 0, 1 and so on. The child must not return, or it would
      // carry on with the parent's tests; _exit also skips the exit handlers and output buffers
      // inherited from the parent.
      for (int version = 1;; version ^= 1) {
        if (!save(version)) _exit(3);
      }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The sleep is short because a temporary file may exist only for a moment; the deadline ends
    // the wait if none is seen.
    while (!TemporaryFiles(folder) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before the file is read. One whose save failed has left with code 3,
    // which the next check reports.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    const std::string now = testing::ReadFile(path);
    EXPECT_TRUE(now == versions[0] || now == versions[1]) << "round " << round << ": a torn file";
    // A leftover would end the wait of the next round at once, and that child could be killed
    // before it writes.
    TemporaryFiles(folder, true);
  }
}

EntryList ManyEntries(int version) {
  EntryList entries;
  // 3000 entries make a save last long enough to be caught. " old" and " new" are equally long, so
  // a file mixed from both could keep its size, and only its full text gives it away.
  for (int i = 1; i <= 3000; ++i) {
    PhonebookEntry entry;
    entry.Memory = kMemorySM;
    entry.Index = static_cast<int16_t>(i);
    entry.Name = "Name " + std::to_string(i) + (version == 0 ? " old" : " new");
    entry.Number = "+420" + std::to_string(600000000 + i);
    entries.Insert(entry);
  }
  return entries;
}

TEST(CrashSafety, LocalPhonebookFile) {
  testing::TempFolder folder;
  const std::string path = folder / "KAVLORDE.csv";
  const std::string versions[2] = {RenderLocalPhonebook(ManyEntries(0)),
                                   RenderLocalPhonebook(ManyEntries(1))};
  LocalPhonebook books[2];
  for (int v = 0; v < 2; ++v) {
    books[v].FileName = path;
    books[v].Entries = ManyEntries(v);
  }
  KillWritersMidway(
      folder.Path(), path,
      [&](int version) { return SaveLocalPhonebook(books[version], nullptr, &kToday); }, versions);
}

TEST(CrashSafety, ContactsTable) {
  testing::TempFolder folder;
  const std::string path = folder / "KAVLORDE.DBF";
  ContactList lists[2];
  for (int v = 0; v < 2; ++v) {
    lists[v] = ContactList(path);
    for (int i = 1; i <= 3000; ++i) {
      Contact contact;
      contact.Index = static_cast<int16_t>(i);
      contact.DisplayName = "Contact " + std::to_string(i);
      contact.TelCell = v == 0 ? "111" : "222";
      lists[v].Insert(contact);
    }
  }
  std::string versions[2];
  for (int v = 0; v < 2; ++v) {
    ContactList copy = lists[v];
    ASSERT_TRUE(SaveContacts(copy, &kToday));
    versions[v] = testing::ReadFile(path);
  }
  KillWritersMidway(
      folder.Path(), path,
      [&](int version) {
        // SaveContacts records its outcome in the list it is given, so each save works on a copy
        // and starts from the same contacts.
        ContactList copy = lists[version];
        return SaveContacts(copy, &kToday);
      },
      versions);
}

TEST(CrashSafety, SettingsFile) {
  testing::TempFolder folder;
  const std::string path = folder / "Kavlor.ini";
  Settings settings[2];
  std::string versions[2];
  for (int v = 0; v < 2; ++v) {
    // Loading ties the settings to the folder; SaveSettings is given no path of its own.
    LoadSettings(settings[v], folder.Path());
    settings[v].LocalPhoneDir = std::string(100000, v == 0 ? 'a' : 'b');  // a long save
    ASSERT_TRUE(SaveSettings(settings[v]));
    versions[v] = testing::ReadFile(path);
  }
  KillWritersMidway(
      folder.Path(), path, [&](int version) { return SaveSettings(settings[version]); }, versions);
}

// In a child whose files may not grow beyond `limit` bytes (a full disk).
int ExitOfSaveWithLimit(rlim_t limit, const std::function<bool()>& save) {
  const pid_t child = fork();
  if (child == 0) {
    // Writing past the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write fail with EFBIG, an error that the save can report. The limit holds for the child
    // alone.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    _exit(save() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // 0 is a save that claims success, 1 a reported failure, and -1 a child ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CrashSafety, FullDiskIsReportedAndOldFilesStay) {
  testing::TempFolder folder;
  Settings settings;
  LoadSettings(settings, folder.Path());
  ASSERT_TRUE(SaveSettings(settings));
  const std::string ini = testing::ReadFile(folder / "Kavlor.ini");
  settings.LocalPhoneDir = std::string(100000, 'x');
  EXPECT_EQ(ExitOfSaveWithLimit(50000, [&] { return SaveSettings(settings); }), 1);
  EXPECT_EQ(testing::ReadFile(folder / "Kavlor.ini"), ini);

  LocalPhonebook book;
  book.FileName = folder / "KAVLORDE.csv";
  book.Entries = ManyEntries(0);
  ASSERT_TRUE(SaveLocalPhonebook(book, nullptr, &kToday));
  const std::string csv = testing::ReadFile(book.FileName);
  book.Entries = ManyEntries(1);
  EXPECT_EQ(ExitOfSaveWithLimit(100000, [&] { return SaveLocalPhonebook(book, nullptr, &kToday); }),
            1);
  EXPECT_EQ(testing::ReadFile(book.FileName), csv);

  ContactList contacts(folder / "KAVLORDE.DBF");
  // 300 records of 624 bytes, with the header and the end mark, make 187682 bytes, so the save
  // cannot finish within the limit of 100000.
  for (int i = 1; i <= 300; ++i) {
    Contact contact;
    contact.Index = static_cast<int16_t>(i);
    contacts.Insert(contact);
  }
  ContactList first = contacts;
  ASSERT_TRUE(SaveContacts(first, &kToday));
  const std::string dbf = testing::ReadFile(contacts.Path());
  for (size_t i = 0; i < contacts.size(); ++i) contacts.At(i).DisplayName = "changed";
  EXPECT_EQ(ExitOfSaveWithLimit(100000, [&] { return SaveContacts(contacts, &kToday); }), 1);
  EXPECT_EQ(testing::ReadFile(contacts.Path()), dbf);
}

}  // namespace
}  // namespace kavlor
