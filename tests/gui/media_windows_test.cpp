// The logo and melody windows against the simulated phone: their layout and
// button drawing, paging and clicks in the grid, logos and melodies moved
// between the phone's slots and a folder, what is refused before sending,
// playing on the recording MIDI output and the ring settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QRadioButton>
#include <filesystem>

#include "frame_fixture.h"
#include "gui_helpers.h"
#include "media/midi_file.h"
#include "sim/objects.h"
#include "sim/phone_settings.h"
#include "storage/atomic_file.h"
#include "windows/logo_window.h"
#include "windows/melody_window.h"

namespace kavlor {
namespace {

namespace fs = std::filesystem;

// Whether the read worked is not reported here, so a caller has to compare the contents it gets
// back.
std::string ReadBytes(const std::string& path) {
  std::string data;
  ReadWholeFile(path, data);
  return data;
}

// A failed ASSERT returns from this function alone and the calling test goes on. It also needs a
// function returning void, so this one cannot hand back a result.
void WriteBytes(const std::string& path, const std::string& data) {
  ASSERT_TRUE(WriteFileAtomically(path, data)) << path;
}

// Makes a bitmap with one marked pixel in the top left corner. Both sizes must be at least 1,
// because that pixel is set without a check.
std::string Logo(int width, int height) {
  std::vector<std::string> rows(static_cast<size_t>(height), std::string(width, '.'));
  rows[0][0] = '#';
  return phonesim::MonochromeBitmap(rows);
}

// Both media folders point to one fresh directory under the program folder. The path ends in a
// slash because file names are simply appended to it.
class MediaWindowTest : public PhoneFrameTest {
 protected:
  void SetUp() override {
    // The base class goes first: the program folder and the settings used below come from it.
    PhoneFrameTest::SetUp();
    media = ProgramFolder() + "media/";
    fs::create_directories(media);
    settings.BmpDir = media;
    settings.MidiDir = media;
  }
  // Reads a slot directly from the simulated phone. A slot that does not exist gives an empty
  // string, so the tests use empty to mean deleted; find() is used because indexing the map would
  // create the slot.
  std::string Slot(const char* code, int slot) {
    return phone.WithPhone([&](phonesim::Phone& p) {
      auto& objects = p.Get<phonesim::ObjectsArea>()->Find(code)->Objects;
      auto found = objects.find(slot);
      return found == objects.end() ? std::string() : found->second;
    });
  }
  // Puts data into the phone without any command being sent, replacing what the slot held or
  // creating it.
  void SetSlot(const char* code, int slot, const std::string& data) {
    phone.WithPhone([&](phonesim::Phone& p) {
      p.Get<phonesim::ObjectsArea>()->Find(code)->Objects[slot] = data;
    });
  }
  // The number is the one shown in the list, padded to two places, so 3 is looked up as " 3".
  // Logos count from 0 and melodies from 1, so melody number 3 is slot index 2. A number that is
  // not listed gives index -1 and fails the check below.
  void ChooseSlot(LogoWindow& shown, int number) {
    shown.SlotList()->setCurrentIndex(
        shown.SlotList()->findText(QStringLiteral("%1").arg(number, 2)));
    ASSERT_EQ(shown.SelectedSlot(), number);
  }
  // A click as the user makes it: down and up at the point.
  void Click(LogoWindow& shown, QPoint at) {
    Press(&shown, at);
    Release(&shown, at);
  }
  // The point lies 5 pixels inside the cell, clear of its border. grab() then renders the window,
  // so the drawing of the newly chosen cell is exercised even though the window is not shown.
  void MakeCurrent(LogoWindow& shown, int cell) {
    Click(shown, LogoWindow::CellCorner(cell) + QPoint(5, 5));
    shown.grab();
  }

  std::string media;
};

// --- the logo window ---

TEST_F(MediaWindowTest, ButtonsSitAtTheirPlacesWithAnOutlineAndABevelThatSinksWhenPressed) {
  LogoWindow shown(*window);
  EXPECT_EQ(shown.size(), kMediaClientSize);
  EXPECT_EQ(shown.ItemOf(Command::MediaToComputer)->Rect(), QRect(100, 35, 50, 17));
  EXPECT_EQ(shown.ItemOf(Command::MediaChooseFolder)->Rect(), QRect(360, 80, 70, 36));
  EXPECT_EQ(shown.ItemOf(Command::MediaNextPage)->Rect(), QRect(405, 130, 26, 14));
  EXPECT_EQ(shown.SlotList()->geometry().topLeft(), QPoint(100, 85));
  EXPECT_EQ(LogoWindow::CellCorner(0), QPoint(3, 154));
  EXPECT_EQ(LogoWindow::CellCorner(15), QPoint(339, 382));

  // The button to the phone at (100, 60), 50 × 17: outline at x, bevel one pixel inside.
  const QPoint corner(100, 60);
  // Each call takes a new picture of the window, so the same offset can be compared before, during
  // and after the press.
  auto pixel = [&](int dx, int dy) {
    return shown.grab().toImage().pixelColor(corner + QPoint(dx, dy));
  };
  EXPECT_EQ(pixel(0, 0), QColor(Qt::black));
  // The button's 50 × 17 pixels lie inside an outline of 54 × 21, so the outline's last column is
  // 53 and its last row 20.
  EXPECT_EQ(pixel(53, 20), QColor(Qt::black));
  EXPECT_EQ(pixel(1, 10), QColor(Qt::white));
  EXPECT_EQ(pixel(52, 10), QColor(128, 128, 128));
  EXPECT_EQ(pixel(20, 19), QColor(128, 128, 128));
  Press(&shown, corner + QPoint(10, 10));
  EXPECT_TRUE(shown.ItemOf(Command::MediaToPhone)->Pressed());
  // Pressing swaps the light: the left edge goes from white to grey and the right one from grey to
  // light grey, so the button looks sunk. Releasing must bring the white edge back.
  EXPECT_EQ(pixel(1, 10), QColor(128, 128, 128));
  EXPECT_EQ(pixel(20, 1), QColor(128, 128, 128));
  EXPECT_EQ(pixel(52, 10), QColor(192, 192, 192));
  Release(&shown, corner + QPoint(10, 10));
  EXPECT_FALSE(shown.ItemOf(Command::MediaToPhone)->Pressed());
  EXPECT_EQ(pixel(1, 10), QColor(Qt::white));
}

TEST_F(MediaWindowTest, PagesOfSixteenAndAClickedCellBecomesCurrent) {
  // Seventeen logos fill one page of sixteen and leave a single file for the second. The files are
  // written before the window is created because it lists the folder as it opens.
  for (int i = 0; i < 17; ++i)
    WriteBytes(media + "L" + std::to_string(100 + i) + ".BMP", Logo(8, 8));
  // One pixel wider than the 151 that another test lists, so this file must be left out and the
  // count stays 17.
  WriteBytes(media + "WIDE.BMP", Logo(152, 8));
  LogoWindow shown(*window);
  ASSERT_EQ(shown.Files().Count(), 17);
  shown.RunCommand(Command::MediaPreviousPage);
  EXPECT_EQ(shown.FirstIndex(), 0);
  // The next-page button, clicked with the mouse.
  Click(shown, shown.ItemOf(Command::MediaNextPage)->Rect().center());
  EXPECT_EQ(shown.FirstIndex(), 16);
  // There is no third page, so the first index stays at 16, just as going back from the first page
  // left it at 0.
  shown.RunCommand(Command::MediaNextPage);
  EXPECT_EQ(shown.FirstIndex(), 16);
  shown.RunCommand(Command::MediaPreviousPage);
  EXPECT_EQ(shown.FirstIndex(), 0);

  // Cells count from 0 and the names run from L100, so cell 5 of the first page is L105. On the
  // second page cell 3 would be index 19, past the last index, 16.
  MakeCurrent(shown, 5);
  ASSERT_TRUE(shown.Current());
  EXPECT_EQ(shown.Current()->Path, media + "L105.BMP");
  // A click in the last page's empty cell takes no file.
  shown.RunCommand(Command::MediaNextPage);
  MakeCurrent(shown, 3);
  EXPECT_EQ(shown.Current()->Path, media + "L105.BMP");
}

TEST_F(MediaWindowTest, LogosMoveUnchangedBothWaysAndDeleteAsksFirst) {
  LogoWindow shown(*window);
  // The phone has four logo slots, numbered 0 to 3 both in the list and in the phone.
  EXPECT_EQ(shown.SlotList()->count(), 4);
  ChooseSlot(shown, 0);
  shown.RunCommand(Command::MediaToComputer);
  // The slot's number becomes part of the file name, and the downloaded file becomes the current
  // one. That is why it can be sent to slot 3 below without being chosen in the grid.
  const std::string saved = media + "KAVLORD0.BMP";
  ASSERT_TRUE(shown.Current());
  EXPECT_EQ(shown.Current()->Path, saved);
  EXPECT_EQ(ReadBytes(saved), Slot("bmp", 0));
  EXPECT_EQ(shown.Files().Count(), 1);

  ChooseSlot(shown, 3);
  shown.RunCommand(Command::MediaToPhone);
  EXPECT_EQ(Slot("bmp", 3), Slot("bmp", 0));
  EXPECT_TRUE(dialogs.Boxes.empty());
  // The write is read back: a slot that cannot be read back is reported.
  ChooseSlot(shown, 2);
  // The simulated phone is told to fail the command that names slot 2. The switch is cleared right
  // after the transfer so that it cannot affect the steps that follow.
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT^SBNR=\"BMP\",2"; });
  shown.RunCommand(Command::MediaToPhone);
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  ASSERT_FALSE(dialogs.Boxes.empty());  // the link's report of the error comes first
  EXPECT_TRUE(dialogs.Boxes.back().text.contains(QStringLiteral("pozici 2")));
  dialogs.Boxes.clear();
  ChooseSlot(shown, 3);

  // Cancel must leave the slot full and OK must empty it. The question has to name the slot, as
  // the user has no other check on what will be deleted.
  dialogs.NextButton = kButtonCancel;
  shown.RunCommand(Command::MediaDeleteInPhone);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_TRUE(dialogs.Boxes[0].text.contains(QStringLiteral("3")));
  EXPECT_FALSE(Slot("bmp", 3).empty());
  dialogs.NextButton = kButtonOk;
  shown.RunCommand(Command::MediaDeleteInPhone);
  EXPECT_TRUE(Slot("bmp", 3).empty());
}

// The code selects both the phone's storage area and the window to open. The file is a std::string
// because its bytes include zeros, which would cut a plain character pointer short.
struct Refusal {
  const char* name;
  const char* code;
  std::string file;
};

class RefusalTest : public MediaWindowTest, public testing::WithParamInterface<Refusal> {};

std::string CompressedLogo() {
  std::string data = Logo(8, 8);
  // The field starts 16 bytes into the information header, which follows the 14-byte file header.
  // Only the mark is changed, so the logo is refused for what its header says.
  data[30] = 1;  // the information header's compression field
  return data;
}

std::string TwoTracks() {
  // A MIDI file starts with a 14-byte header whose numbers have the high byte first, so bytes 9
  // and 11 are the low bytes of the format and the track count. Everything after the header is one
  // track, and appending it again makes the second.
  std::string one = phonesim::SimpleMidiFile({60, 62}, 96, 0);
  std::string data = one;
  data[9] = 1;   // format 1
  data[11] = 2;  // two tracks
  return data + one.substr(14);
}

INSTANTIATE_TEST_SUITE_P(
    NothingIsSent, RefusalTest,
    testing::Values(Refusal{"LogoOver20000Bytes", "bmp", Logo(8, 8) + std::string(20000, '\0')},
                    Refusal{"LogoTooWide", "bmp", Logo(152, 8)},
                    Refusal{"LogoCompressed", "bmp", CompressedLogo()},
                    Refusal{"MelodyOfTwoTracks", "mid", TwoTracks()},
                    Refusal{"NotMidi", "mid", "MThd garbage"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

TEST_P(RefusalTest, ASaysWhyAndThePhonesSlotStays) {
  const bool logo = std::string(GetParam().code) == "bmp";
  const std::string before = Slot(GetParam().code, 1);
  // The melody window derives from the logo window, so one pointer serves both and the steps below
  // are the same for either kind.
  std::unique_ptr<LogoWindow> shown;
  if (logo) {
    shown = std::make_unique<LogoWindow>(*window);
  } else {
    shown = std::make_unique<MelodyWindow>(*window, std::make_unique<RecordingMidiOutput>(),
                                           std::make_unique<FakeOneShotTimer>());
  }
  ChooseSlot(*shown, logo ? 1 : 2);  // melody numbers count from 1
  // The list takes only files it can show, so the file is chosen as a
  // download would make it current: through the folder, then replaced.
  const std::string path = media + (logo ? "X.BMP" : "X.MID");
  WriteBytes(path, logo ? Logo(8, 8) : phonesim::SimpleMidiFile({60}, 96, 0));
  shown->FillList();
  MakeCurrent(*shown, 0);
  ASSERT_TRUE(shown->Current());
  // The file changes after the window has taken it as current. The refusal therefore has to come
  // from a check made when sending, not from the one made when the folder was listed.
  WriteBytes(path, GetParam().file);
  shown->RunCommand(Command::MediaToPhone);
  // The slot must be unchanged and exactly one stop box shown, so a refused file neither reaches
  // the phone nor is reported twice.
  EXPECT_EQ(Slot(GetParam().code, 1), before);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].icon, BoxIcon::Stop);
}

TEST_F(MediaWindowTest, AChosenFolderIsListedAndBecomesTheLogoFolder) {
  const std::string other = ProgramFolder() + "other/";
  fs::create_directories(other);
  // The extra dot checks that the name is split at the right place, and 151 × 83 is a size the
  // list still accepts.
  WriteBytes(other + "A.B.BMP", Logo(151, 83));
  LogoWindow shown(*window);
  dialogs.NextFile = QString::fromStdString(other + "A.B.BMP");
  shown.RunCommand(Command::MediaChooseFolder);
  EXPECT_EQ(dialogs.OfferedFolder, QString::fromStdString(media));
  // The dialog returns a file, but only its folder is used, with the closing slash kept. The file
  // itself does not become current.
  EXPECT_EQ(settings.BmpDir, other);
  EXPECT_EQ(shown.Files().Count(), 1);
  EXPECT_FALSE(shown.Current());
}

TEST_F(MediaWindowTest, TheCommandOpensOneWindowWhichKeepsItsPlace) {
  settings.LogoOrgX = 40;
  settings.LogoOrgY = 30;
  window->Dispatch(Command::Logos);
  window->Dispatch(Command::Logos);
  // The window is found as a child of the frame. Two commands must give one window, since the
  // second finds the first still open.
  const auto open = window->findChildren<LogoWindow*>();
  ASSERT_EQ(open.size(), 1);
  open[0]->move(70, 60);
  open[0]->close();
  EXPECT_EQ(settings.LogoOrgX, 70);
  EXPECT_EQ(settings.LogoOrgY, 60);
  // The closed window is deleted later, so the pending deletions are carried out first. Otherwise
  // the old window could still be counted beside the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window->Dispatch(Command::Logos);
  EXPECT_EQ(window->findChildren<LogoWindow*>().size(), 1);
}

// --- the melody window ---

class MelodyWindowTest : public MediaWindowTest {
 protected:
  // The window takes over the output and the timer; the fixture keeps plain pointers to watch
  // them. These are valid only as long as the returned window lives, so they must not be used
  // after it is gone.
  std::unique_ptr<MelodyWindow> Open() {
    auto recording = std::make_unique<RecordingMidiOutput>();
    recording->Devices = {"Synth"};
    output = recording.get();
    auto fake = std::make_unique<FakeOneShotTimer>();
    timer = fake.get();
    // The output stamps its messages with the fake timer's time, so intervals between notes can be
    // checked exactly and without waiting.
    output->Clock = [this] { return timer->NowMs(); };
    return std::make_unique<MelodyWindow>(*window, std::move(recording), std::move(fake));
  }
  RecordingMidiOutput* output = nullptr;
  FakeOneShotTimer* timer = nullptr;
};

// A track name and a text event, which the phone's copy does without.
std::string NamedMelody() {
  const std::string plain = phonesim::SimpleMidiFile({60, 64}, 96, 0);
  // Two events of 8 and 6 bytes: a zero delay, FF, the type, the length and the text. The size 14
  // is given explicitly because the string contains zero bytes.
  const std::string meta = std::string("\x00\xFF\x03\x04Song\x00\xFF\x01\x02hi", 14);
  std::string data = plain.substr(0, 18);
  // The track's data starts at byte 22, after the 14-byte header, the 4-byte track mark and the
  // 4-byte length. The new length is the old one plus 14, and the loop below writes it high byte
  // first, as MIDI files require.
  const uint32_t length = static_cast<uint32_t>(plain.size() - 22 + meta.size());
  for (int shift : {24, 16, 8, 0}) data += static_cast<char>(length >> shift & 0xFF);
  return data + meta + plain.substr(22);
}

TEST_F(MelodyWindowTest, AMelodyComesCleanedPlaysWithItsTimingAndGoesBackClean) {
  SetSlot("mid", 2, NamedMelody());
  auto shown = Open();
  EXPECT_EQ(shown->SlotList()->itemText(0), QStringLiteral(" 1"));
  EXPECT_EQ(shown->SlotList()->count(), 10);
  ChooseSlot(*shown, 3);  // slot index 2
  shown->RunCommand(Command::MediaToComputer);
  const std::string saved = media + "KAVLORD3.MID";
  ASSERT_TRUE(shown->Current());
  EXPECT_EQ(shown->Current()->Path, saved);
  EXPECT_TRUE(shown->Current()->Playable);
  const std::string cleaned = ReadBytes(saved);
  EXPECT_EQ(cleaned.find("Song"), std::string::npos);
  // Exactly the 14 bytes of the two text events have gone, so the notes and the end of the track
  // were left in place.
  EXPECT_EQ(cleaned.size(), NamedMelody().size() - 14);
  // The name went with the cleaning.
  EXPECT_EQ(shown->windowTitle(), QStringLiteral("Melodie"));

  shown->RunCommand(Command::PlayMelody);
  // Runs the whole melody at once by firing the timer until nothing is pending.
  timer->FireAll();
  MidiFile file;
  ReadMidiData({reinterpret_cast<const uint8_t*>(cleaned.data()), cleaned.size()}, false, file);
  ASSERT_FALSE(file.Events.empty());
  std::vector<uint32_t> notesOn;
  std::vector<uint64_t> times;
  for (const auto& sent : output->SentMessages) {
    // The lowest byte of a message holds the status and channel, the next the note and the third
    // the velocity: 0x643C90 is note 60 at velocity 100. A note-on with velocity 0 means note off,
    // so it is not counted.
    if ((sent.Message & 0xF0) == 0x90 && (sent.Message >> 16 & 0xFF) != 0) {
      notesOn.push_back(sent.Message >> 8 & 0xFF);
      times.push_back(sent.AtMs);
    }
  }
  EXPECT_EQ(notesOn, (std::vector<uint32_t>{60, 64}));
  // 96 ticks a quarter at 120 beats a minute: 500 ms apart.
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[1] - times[0], 500u);

  shown->RunCommand(Command::PlayMelody);
  // The messages are cleared after playing has started, so what is counted below comes from
  // stopping.
  output->SentMessages.clear();
  shown->RunCommand(Command::StopMelody);
  ASSERT_EQ(output->SentMessages.size(), 16u);
  // One message goes to each of the 16 channels. The mask drops the channel number, leaving a
  // control change (0xB0) for controller 123 (0x7B), which means all notes off.
  for (const auto& sent : output->SentMessages) EXPECT_EQ(sent.Message & 0xFFF0, 0x7BB0u);

  ChooseSlot(*shown, 5);
  shown->RunCommand(Command::MediaToPhone);
  // Number 5 in the list is slot index 4. The file was already clean, so sending it must not alter
  // it further.
  EXPECT_EQ(Slot("mid", 4), cleaned);
  EXPECT_TRUE(dialogs.Boxes.empty());
}

// Data that cannot be parsed is saved byte for byte, with one message to the user. The file still
// becomes current but is marked as not playable. No slot is chosen, so the list's first, number 1,
// is used.
TEST_F(MelodyWindowTest, UnreadableDownloadIsKeptAsItCameNotEmptied) {
  SetSlot("mid", 0, "not a melody");
  auto shown = Open();
  shown->RunCommand(Command::MediaToComputer);
  EXPECT_EQ(ReadBytes(media + "KAVLORD1.MID"), "not a melody");
  EXPECT_FALSE(shown->Current()->Playable);
  EXPECT_EQ(dialogs.Boxes.size(), 1u);
}

TEST_F(MelodyWindowTest, RingControlsSendOnlyChangesAndFollowARefusingPhone) {
  auto shown = Open();
  // Fetches a fresh copy of the phone's settings at each call, so each check compares with what
  // the phone holds at that moment.
  auto ring = [this] {
    return phone.WithPhone(
        [](phonesim::Phone& p) { return p.Get<phonesim::PhoneSettingsArea>()->State(); });
  };
  EXPECT_EQ(shown->Ring().Type, ring().RingType);
  EXPECT_EQ(shown->Ring().Volume, ring().RingVolume);
  auto* type = shown->findChild<QComboBox*>(QStringLiteral("typeList"));
  auto* volume = shown->findChild<QComboBox*>(QStringLiteral("volumeList"));
  EXPECT_EQ(type->currentText().trimmed().toInt(), ring().RingType);

  type->setCurrentIndex(type->findText(QStringLiteral("%1").arg(1, 3)));
  EXPECT_EQ(ring().RingType, 1);
  // The list can be typed into, so half-finished text such as "x" may appear. It must do no harm,
  // and the number that follows is sent. The ring type is checked again because changing the
  // volume must not disturb it.
  volume->setEditText(QStringLiteral("x"));
  volume->setEditText(QStringLiteral("4"));
  EXPECT_EQ(ring().RingVolume, 4);
  EXPECT_EQ(ring().RingType, 1);

  phone.ClearCommands();
  shown->findChild<QRadioButton*>(QStringLiteral("alert0"))->setChecked(true);
  // Choosing the mode already in force sends nothing at all; the command log was emptied just
  // before to show this.
  EXPECT_TRUE(phone.Commands().empty());
  shown->findChild<QRadioButton*>(QStringLiteral("alert2"))->setChecked(true);
  EXPECT_EQ(ring().AlertMode, 2);

  auto* vibration = shown->findChild<QCheckBox*>(QStringLiteral("vibration"));
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor = "AT+CVIB="; });
  vibration->setChecked(true);
  // The phone refuses the change, so both the box and the stored value go back to off. The window
  // then still shows what the phone really does.
  EXPECT_FALSE(vibration->isChecked());
  EXPECT_EQ(shown->Ring().Vibration, 0);
  phone.ChangeSwitches([](phonesim::Switches& s) { s.ErrorFor.clear(); });
  shown->findChild<QCheckBox*>(QStringLiteral("mute"))->setChecked(true);
  EXPECT_EQ(ring().Mute, 1);
}

TEST_F(MelodyWindowTest, WithoutASynthesiserPlaySaysSoAndTheRestWorks) {
  SetSlot("mid", 0, phonesim::SimpleMidiFile({60}, 96, 0));
  auto shown = Open();
  shown->RunCommand(Command::MediaToComputer);
  // A second window over an output without devices.
  shown.reset();
  // This output has no devices, unlike the one Open() prepares. Playing must lead to one message
  // about MIDI, while listing and choosing the file downloaded before still work.
  MelodyWindow silent(*window, std::make_unique<RecordingMidiOutput>(),
                      std::make_unique<FakeOneShotTimer>());
  MakeCurrent(silent, 0);
  silent.RunCommand(Command::PlayMelody);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_TRUE(dialogs.Boxes[0].text.contains(QStringLiteral("MIDI")));
}

// Both windows as they look, for review.
TEST_F(MelodyWindowTest, ScreenshotsOfBothWindows) {
  // The files come before the windows, which list the folder when they are created.
  WriteBytes(media + "L.BMP", Logo(72, 14));
  WriteBytes(media + "M.MID", phonesim::SimpleMidiFile({60}, 96, 0));
  WriteBytes(media + "T.MID", TwoTracks());
  LogoWindow logo(*window);
  MakeCurrent(logo, 0);
  auto melody = Open();
  const std::string out = std::string(KAVLOR_BIN_DIR) + "/media_windows_";
  EXPECT_TRUE(logo.grab().save(QString::fromStdString(out + "logo.png")));
  EXPECT_TRUE(melody->grab().save(QString::fromStdString(out + "melody.png")));
}

}  // namespace
}  // namespace kavlor
