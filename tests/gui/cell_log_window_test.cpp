// The serving-cell log window against the simulated phone: the cell and
// signal it reports, the lines appended to Kavlor.log, the descriptions in
// the settings file's [BTS] section.
#include "windows/cell_log_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "dialog_driver.h"
#include "encoding/code_page_1250.h"
#include "frame_fixture.h"
#include "sim/phone_sim.h"
#include "sim/status.h"
#include "unit/storage/temp_folder.h"

namespace kavlor {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class CellLogWindowTest : public PhoneFrameTest {
 protected:
  std::string LogFile() { return ReadFile(ProgramFolder() + "Kavlor.log"); }
  // The line the demo phone gives in cell `cell`, with `tail` after it.
  std::string Line(const std::string& signal, const std::string& cell,
                   const std::string& tail = {}) {
    return "  5.3.2004  9:07:42 \"T-Mobile CZ," + signal + ",Registrován ,LAC=2AF8, CI=" + cell +
           tail + "\"\r\n";
  }
  void SetSignal(int rssi) {
    phone.WithPhone(
        [rssi](phonesim::Phone& p) { p.Get<phonesim::StatusArea>()->State().Signal = rssi; });
  }
};

TEST_F(CellLogWindowTest, ALineForEachChangeOfCellOrSignalAndNoneOtherwise) {
  CellLogWindow log(*window);
  log.Start();
  log.Tick();
  EXPECT_EQ(Find<QLabel>(log, "cellText")->text(), QString::fromLatin1("LAC=2AF8, CI=0D57"));
  EXPECT_EQ(Find<QLabel>(log, "signalText")->text(), QString::fromLatin1("-79dB (-113..-51dB)"));
  // The information view shows what the log read.
  EXPECT_EQ(window->State().Info.Signal, "-79dB (-113..-51dB)");
  EXPECT_EQ(window->State().Info.Registration, "2,1,\"2AF8\",\"0D57\"");
  phone.SetCell(0x2AF8, 0x0D60);
  log.Tick();
  SetSignal(20);
  log.Tick();
  log.Tick();
  // Out of the network: no cell to report, which is a change too.
  phone.SetRegistration(0);
  log.Tick();
  EXPECT_EQ(Utf8ToCp1250(Line("-79dB", "0D57") + Line("-79dB", "0D60") + Line("-73dB", "0D60") +
                         "  5.3.2004  9:07:42 \"T-Mobile CZ,-73dB,Neregistrován ,LAC=, CI=\"\r\n"),
            LogFile());
  EXPECT_EQ(Find<QListWidget>(log, "logLines")->count(), 4);
  EXPECT_TRUE(dialogs.Boxes.empty());
}

// A description is stored under the cell's key, logged at once and found
// again in a later run.
TEST_F(CellLogWindowTest, ADescriptionGoesToTheBtsSectionAndIntoTheCellsLines) {
  {
    CellLogWindow log(*window);
    log.Start();
    Type(Find<QLineEdit>(log, "description"), QString::fromUtf8("Nádraží; sever"));
    Click(Find<QPushButton>(log, "storeDescription"));
  }
  EXPECT_EQ(Utf8ToCp1250(Line("-79dB", "0D57") + Line("-79dB", "0D57", ",Nádraží sever")),
            LogFile());
  EXPECT_NE(IniText().find(Utf8ToCp1250("[BTS] \r\n2AF8/0D57=Nádraží sever \r\n")),
            std::string::npos);

  CellLogWindow later(*window);
  later.Start();
  EXPECT_EQ(Find<QLineEdit>(later, "description")->text(), QString::fromUtf8("Nádraží sever"));
}

// UMTS and LTE cells have 28-bit identities; a description stored under the
// old 4-character key is still found.
TEST_F(CellLogWindowTest, ALongCellIdentityIsLoggedWholeAndFindsItsOldKey) {
  WriteFile(ProgramFolder() + "Kavlor.ini", "[BTS]\r\n2AF8/1A2B=Stanice\r\n");
  phone.SetCell(0x2AF8, 0x1A2B3C4);
  CellLogWindow log(*window);
  log.Start();
  EXPECT_EQ(Utf8ToCp1250(Line("-79dB", "1A2B3C4", ",Stanice")), LogFile());
  Find<QLineEdit>(log, "description")->clear();
  Type(Find<QLineEdit>(log, "description"), QString::fromLatin1("Nova"));
  Click(Find<QPushButton>(log, "storeDescription"));
  EXPECT_NE(IniText().find("2AF8/1A2B3C4=Nova \r\n"), std::string::npos);
}

TEST_F(CellLogWindowTest, ThePeriodIsTheSettingButAtLeastOneSecond) {
  for (auto [setting, period] : {std::pair{10, 10000}, {0, 1000}, {-5, 1000}}) {
    settings.LogBtsUpdate = setting;
    CellLogWindow log(*window);
    EXPECT_EQ(log.PollTimer().interval(), period) << setting;
  }
}

// A tick that comes while the phone answers is dropped: without the guard it
// would find the channel busy, read nothing and log an empty cell.
TEST_F(CellLogWindowTest, ATickWhileThePhoneAnswersIsSkipped) {
  CellLogWindow log(*window);
  log.Start();
  phone.ClearCommands();
  phone.ChangeSwitches([](phonesim::Switches& s) { s.LatencyMs = 30; });
  phone.SetCell(0x2AF8, 0x0D60);
  QTimer meanwhile;
  meanwhile.setSingleShot(true);
  QObject::connect(&meanwhile, &QTimer::timeout, &log, [&log] { log.Tick(); });
  meanwhile.start(0);
  log.Tick();
  QCoreApplication::processEvents();
  EXPECT_EQ(phone.Commands(), (std::vector<std::string>{"AT+CREG?", "AT+COPS?", "AT+CSQ"}));
  EXPECT_EQ(Utf8ToCp1250(Line("-79dB", "0D57") + Line("-79dB", "0D60")), LogFile());
}

// A log that cannot be written is reported once, and its lines are written
// as soon as it can be again.
TEST_F(CellLogWindowTest, AnUnwritableLogIsReportedOnceAndNothingIsLost) {
  const std::string path = ProgramFolder() + "Kavlor.log";
  std::filesystem::create_directory(path);
  CellLogWindow log(*window);
  log.Start();
  phone.SetCell(0x2AF8, 0x0D60);
  log.Tick();
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].text,
            QString::fromUtf8("Soubor nelze vytvořit\n") + QString::fromStdString(path));
  std::filesystem::remove(path);
  SetSignal(20);
  log.Tick();
  EXPECT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Utf8ToCp1250(Line("-79dB", "0D57") + Line("-79dB", "0D60") + Line("-73dB", "0D60")),
            LogFile());
}

TEST_F(CellLogWindowTest, TheCommandOpensTheWindowAndClosingStopsIt) {
  bool polled = false;
  WhenOpen("LogStartDialog", [&](QDialog& dialog) {
    polled = !Find<QLabel>(dialog, "cellText")->text().isEmpty();
    ClickButton(dialog, QDialogButtonBox::Close);
  });
  window->Dispatch(Command::CellLog);
  EXPECT_TRUE(polled);
  EXPECT_EQ(Utf8ToCp1250(Line("-79dB", "0D57")), LogFile());
}

}  // namespace
}  // namespace kavlor
