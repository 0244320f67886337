// The simulated phone's phonebook, SIM, services and settings, spoken to
// over its pty in the forms other clients use as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "pty_client.h"
#include "sim/phone_settings.h"
#include "sim/phonebook.h"
#include "sim/security.h"
#include "sim/status.h"

namespace phonesim {
namespace {

using testing::PhoneOnPty;

// Starts a phone of the wanted profile and leaves its line in a fixed state, echo off and errors
// as numbers, so that answers can be compared byte for byte with what Ok and Cme build.
struct Sim : PhoneOnPty {
  explicit Sim(Profile profile = Profile::kMaker) : PhoneOnPty(Make(profile)) {
    EXPECT_TRUE(started) << phone.Error();
    // Echo goes off first; the answer to this line may still carry the echo and is not looked at.
    Ask("ATE0");
    Ask("AT+CMEE=1");
  }
  static Options Make(Profile profile) {
    Options options;
    options.PhoneProfile = profile;
    return options;
  }
  // Runs the lambda on one area of the phone, inside WithPhone. The plain auto return drops
  // references, so a test gets a copy of the state it asks for and can compare it after the call
  // is over.
  template <class T, class F>
  auto With(F&& access) {
    return phone.WithPhone([&](Phone& p) { return access(*p.Get<T>()); });
  }
};

// Frames the information lines as one block before the final OK. Several lines are joined by the
// caller with a single CR LF; no lines at all leave the bare OK.
std::string Ok(const std::string& lines = {}) {
  return lines.empty() ? "\r\nOK\r\n" : "\r\n" + lines + "\r\n\r\nOK\r\n";
}
// Matches the numeric form of an error, which the phone sends because the constructor set
// AT+CMEE=1.
std::string Cme(int code) {
  return "\r\n+CME ERROR: " + std::to_string(code) + "\r\n";
}

TEST(SimPhonebook, TheFormsOfOtherClients) {
  Sim sim;
  EXPECT_EQ(sim.Ask("AT+CPBS=?"),
            Ok("+CPBS: (\"FD\",\"SM\",\"ON\",\"ME\",\"LD\",\"MC\",\"RC\",\"DC\")"));
  EXPECT_EQ(sim.Ask("AT+CPBS?"), Ok("+CPBS: \"SM\",16,250"));
  EXPECT_EQ(sim.Ask("AT+CPBR=?"), Ok("+CPBR: (1-250),40,18"));
  EXPECT_EQ(sim.Ask("AT+CPBW=?"), Ok("+CPBW: (1-250),40,(129,145,161),18"));
  // Position 4 is empty: a range passes over it without an error, so four positions give three
  // lines.
  EXPECT_EQ(sim.Ask("AT+CPBR=1,4"),
            "\r\n+CPBR: 1,\"+420603123456\",145,\"Jana Hor\\7Fkov\\7F\"\r\n"
            "+CPBR: 2,\"+420602987654\",145,\"Tom\\7Fs Marek\"\r\n"
            "+CPBR: 3,\"0223456789\",129,\"Kino Svetozor\"\r\n\r\nOK\r\n");
  // '"' and the GSM codes below 32 go escaped.
  EXPECT_EQ(sim.Ask("AT+CPBR=12"), Ok("+CPBR: 12,\"+420604333444\",145,\"Hotel \\22Praha\\22\""));
  EXPECT_EQ(sim.Ask("AT+CPBR=13"), Ok("+CPBR: 13,\"+420605444555\",145,\"\\00Firma s.r.o.\""));
  // An empty position within 1-250 is no error, while one outside it is, and a range that merely
  // ends outside is refused as a whole.
  EXPECT_EQ(sim.Ask("AT+CPBR=4"), Ok());
  EXPECT_EQ(sim.Ask("AT+CPBR=0"), Cme(21));
  EXPECT_EQ(sim.Ask("AT+CPBR=1,251"), Cme(21));
  EXPECT_EQ(sim.Ask("AT+CPBS=\"XX\""), Cme(4));
  // Memory codes are taken in lower case too, and the next query gives the code back in capitals.
  EXPECT_EQ(sim.Ask("AT+CPBS=\"me\""), Ok());
  EXPECT_EQ(sim.Ask("AT+CPBS?"), Ok("+CPBS: \"ME\",7,100"));
}

// The steps share position 4: it is filled, overwritten, offered bad values and at last deleted,
// so their order matters.
TEST(SimPhonebook, WritesAreChecked) {
  Sim sim;
  // No index: the first free position.
  EXPECT_EQ(sim.Ask("AT+CPBW=,\"601\",129,\"Novy\""), Ok());
  EXPECT_EQ(sim.Ask("AT+CPBR=4"), Ok("+CPBR: 4,\"601\",129,\"Novy\""));
  // The type is left out and becomes 129 for a number without a plus. The escape \22 is decoded
  // before the name is stored, which the look into the area below shows.
  EXPECT_EQ(sim.Ask("AT+CPBW=4,\"602\",,\"A\\22B\""), Ok());
  EXPECT_EQ(sim.With<PhonebookArea>([](PhonebookArea& a) { return a.Find("SM")->Slots.at(4); }),
            (PhonebookSlot{"602", 129, "A\"B"}));
  // Each refusal has its own code: 27 for a letter in the number, 24 for a name of 19 letters
  // where 18 fit, 25 for a broken escape or a raw byte above 0x7F, 21 for a position past 250.
  EXPECT_EQ(sim.Ask("AT+CPBW=4,\"60a2\",,\"A\""), Cme(27));
  EXPECT_EQ(sim.Ask("AT+CPBW=4,\"602\",,\"" + std::string(19, 'x') + "\""), Cme(24));
  EXPECT_EQ(sim.Ask("AT+CPBW=4,\"602\",,\"\\zz\""), Cme(25));
  EXPECT_EQ(sim.Ask("AT+CPBW=4,\"602\",,\"\xE8\""), Cme(25));
  EXPECT_EQ(sim.Ask("AT+CPBW=251,\"602\""), Cme(21));
  // A position with nothing after it deletes the entry.
  EXPECT_EQ(sim.Ask("AT+CPBW=4"), Ok());
  EXPECT_EQ(sim.Ask("AT+CPBR=4"), Ok());
  // The call lists are the phone's: positions can be deleted, not written.
  EXPECT_EQ(sim.Ask("AT+CPBS=\"DC\""), Ok());
  EXPECT_EQ(sim.Ask("AT+CPBW=1,\"123\""), Cme(3));
  EXPECT_EQ(sim.Ask("AT+CPBW=1"), Ok());
}

// The SIM's 18 bytes of name (AT+CPBR=? says 18) hold 18 GSM letters, 15
// Cyrillic ones of one half-page (coding 0x81), 14 Czech ones from two
// half-pages (0x82) or 4 emoji, 8 UTF-16 units (0x80).
TEST(SimPhonebook, NamesFitAsAlphaIdentifiers) {
  // One row of the length check. The unit is written in hex as UTF-16, so the emoji needs eight
  // digits for its surrogate pair.
  struct Case {
    std::string hexUnit;  // one character, repeated
    int fits;
    const char* utf8Unit;
  };
  Sim sim;
  // Names now travel as hex, which the rest of the test relies on, so a refusal here ends it.
  ASSERT_EQ(sim.Ask("AT+CSCS=\"UCS2\""), Ok());
  // The header of each coding takes its share of the 18 bytes: three for 0x81 leave 15 letters,
  // one for 0x80 leaves 17 bytes, which is 8 whole units or 4 pairs.
  for (const Case& c : {Case{"0041", 18, "A"}, Case{"0414", 15, "\u0414"},
                        Case{"D83DDE00", 4, "\U0001F600"}}) {
    std::string hex;
    for (int i = 0; i < c.fits; ++i) hex += c.hexUnit;
    EXPECT_EQ(sim.Ask("AT+CPBW=30,\"1\",129,\"" + hex + "\""), Ok()) << c.utf8Unit;
    std::string utf8;
    for (int i = 0; i < c.fits; ++i) utf8 += c.utf8Unit;
    // An OK alone would not show that the hex was decoded correctly, so the stored name is
    // compared as well.
    EXPECT_EQ(sim.With<PhonebookArea>([](PhonebookArea& a) { return a.Find("SM")->Slots.at(30); })
                  .Name,
              utf8);
    // One character more must be refused, which makes the count above the exact limit and not just
    // a length that happens to fit.
    EXPECT_EQ(sim.Ask("AT+CPBW=30,\"1\",129,\"" + hex + c.hexUnit + "\""), Cme(24))
        << c.utf8Unit;
  }
  // Two half-pages: 14 letters and the 4 bytes of the 0x82 header.
  const std::string czech = "010D00FD";  // čý: 0x10D and 0xFD lie on two half-pages
  std::string name;
  // Seven pairs make 14 letters, and 14 + 4 = 18 bytes. The plain A added below would need a
  // nineteenth.
  for (int i = 0; i < 7; ++i) name += czech;
  EXPECT_EQ(sim.Ask("AT+CPBW=30,\"1\",129,\"" + name + "\""), Ok());
  EXPECT_EQ(sim.Ask("AT+CPBW=30,\"1\",129,\"" + name + "0041\""), Cme(24));
}

TEST(SimPhonebook, AGenericModemHasNoPhoneMemory) {
  Sim sim(Profile::kGeneric);
  EXPECT_EQ(sim.Ask("AT+CPBS=?"), Ok("+CPBS: (\"SM\",\"FD\",\"ON\",\"LD\",\"MC\",\"RC\")"));
  EXPECT_EQ(sim.Ask("AT+CPBS=\"ME\""), Cme(4));
  // A command of the other profile gets a plain ERROR, even though numeric errors are switched on.
  EXPECT_EQ(sim.Ask("AT^SDLD"), "\r\nERROR\r\n");
}

TEST(SimSecurity, WrongCodesLockTheSimStepByStep) {
  Sim sim;
  // The locked state is set directly in the area, since the phone starts with its SIM open.
  sim.With<SecurityArea>([](SecurityArea& a) { return a.State().Sim = SimState::kPin; });
  EXPECT_EQ(sim.Ask("AT+CPIN?"), Ok("+CPIN: SIM PIN"));
  EXPECT_EQ(sim.Ask("AT+CPBR=1"), Cme(11));
  // The memory can still be queried, but shows no used positions while the SIM is locked.
  EXPECT_EQ(sim.Ask("AT+CPBS?"), Ok("+CPBS: \"SM\",0,250"));
  EXPECT_EQ(sim.Ask("AT+CIMI"), Cme(11));
  EXPECT_EQ(sim.Ask("ATD112;"), Ok());  // emergency calls need no PIN
  EXPECT_EQ(sim.Ask("ATD123;"), Cme(11));
  // The third slip still answers 16 like the first two; that the SIM now wants the PUK shows only
  // in the next query.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sim.Ask("AT+CPIN=\"0000\""), Cme(16));
  EXPECT_EQ(sim.Ask("AT+CPIN?"), Ok("+CPIN: SIM PUK"));
  // The PUK and the new PIN in one pair of quotes is a wrong PUK.
  EXPECT_EQ(sim.Ask("AT+CPIN=\"12345678,1111\""), Cme(12));
  EXPECT_EQ(sim.Ask("AT+CPIN=\"12345678\",\"12\""), Cme(16));
  // All ten tries must still be there after the two refusals above, as an exhausted PUK would
  // answer 13 within the loop.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sim.Ask("AT+CPIN=\"11111111\",\"1111\""), Cme(16));
  EXPECT_EQ(sim.Ask("AT+CPIN?"), Cme(13));
  // Once the PUK is used up, the right one is refused too.
  EXPECT_EQ(sim.Ask("AT+CPIN=\"12345678\",\"1111\""), Cme(13));
}

TEST(SimSecurity, FixedDiallingWantsPin2) {
  Sim sim;
  EXPECT_EQ(sim.Ask("AT+CPIN=\"4321\""), Cme(3));  // nothing asked for
  EXPECT_EQ(sim.Ask("AT+CPBS=\"FD\""), Ok());
  // The refused write is what makes the phone ask for PIN2. It is not carried out later: after the
  // code is given, the client has to send it again.
  EXPECT_EQ(sim.Ask("AT+CPBW=3,\"777\""), Cme(17));
  EXPECT_EQ(sim.Ask("AT+CPIN?"), Ok("+CPIN: SIM PIN2"));
  EXPECT_EQ(sim.Ask("AT+CPIN=\"4321\""), Ok());
  EXPECT_EQ(sim.Ask("AT+CPIN?"), Ok("+CPIN: READY"));
  EXPECT_EQ(sim.Ask("AT+CPBW=3,\"777\""), Ok());
  // With the fixed-dialling lock on, only those numbers can be called.
  EXPECT_EQ(sim.Ask("AT+CLCK=\"FD\",1,\"4321\""), Ok());
  EXPECT_EQ(sim.Ask("ATD777;"), Ok());
  EXPECT_EQ(sim.Ask("ATD778;"), Cme(3));
  // Without the semicolon this is a data call, which ends in NO CARRIER instead of an error code.
  EXPECT_EQ(sim.Ask("ATD777"), "\r\nNO CARRIER\r\n");  // a data call
}

TEST(SimSecurity, BarringsPerClassAndTheirGroups) {
  Sim sim;
  EXPECT_EQ(sim.Ask("AT+CLCK=?"), Ok("+CLCK: (\"CS\",\"PS\",\"SC\",\"FD\",\"AO\",\"OI\",\"OX\","
                                     "\"AI\",\"IR\",\"AB\",\"AG\",\"AC\")"));
  // The class is a sum of bits: 3 is voice (1) and data (2).
  EXPECT_EQ(sim.Ask("AT+CLCK=\"OI\",1,\"0000\",3"), Ok());
  // Without a class the query lists just the classes where the barring is on; asked for by name,
  // class 4 answers with 0.
  EXPECT_EQ(sim.Ask("AT+CLCK=\"OI\",2"), Ok("+CLCK: 1,1\r\n+CLCK: 1,2"));
  EXPECT_EQ(sim.Ask("AT+CLCK=\"OI\",2,,4"), Ok("+CLCK: 0,4"));
  // AB stands for all barrings together and can be switched off but not on. Clearing it takes OI
  // away as well, as the query after it shows.
  EXPECT_EQ(sim.Ask("AT+CLCK=\"AB\",1,\"0000\""), Cme(3));
  EXPECT_EQ(sim.Ask("AT+CLCK=\"AB\",0,\"1111\""), Cme(16));
  EXPECT_EQ(sim.Ask("AT+CLCK=\"AB\",0,\"0000\""), Ok());
  EXPECT_EQ(sim.Ask("AT+CLCK=\"OI\",2,,1"), Ok("+CLCK: 0,1"));
  EXPECT_EQ(sim.Ask("AT+CLCK=\"XX\",2"), Cme(4));
}

TEST(SimSecurity, ForwardingInTheFullStandardForm) {
  Sim sim;
  // <reason>,<mode>,<number>,<type>,<class>,<subaddr>,<satype>,<time>
  EXPECT_EQ(sim.Ask("AT+CCFC=2,3,\"+420777000111\",145,1,,,25"), Ok());
  // Unlike the barring query, this one lists classes without a forwarding too, with status 0.
  EXPECT_EQ(sim.Ask("AT+CCFC=2,2"),
            Ok("+CCFC: 1,1,\"+420777000111\",145,25\r\n+CCFC: 0,2\r\n+CCFC: 0,4"));
  // Reason 4 covers all forwardings and mode 4 erases, so the number registered under reason 2
  // goes too.
  EXPECT_EQ(sim.Ask("AT+CCFC=4,4"), Ok());
  EXPECT_EQ(sim.Ask("AT+CCFC=2,2,,,1"), Ok("+CCFC: 0,1"));
  EXPECT_EQ(sim.Ask("AT+CCFC=0,3,\"12a\""), Cme(27));
  EXPECT_EQ(sim.Ask("AT+CCFC=6,2"), "\r\nERROR\r\n");
}

TEST(SimSettings, ClockLanguageAndRing) {
  Sim sim;
  EXPECT_EQ(sim.Ask("AT+CCLK?"), Ok("+CCLK: \"04/03/07,09:05:00\""));
  EXPECT_EQ(sim.Ask("AT+CCLK=\"25/02/30,10:00:00\""), Ok());  // the phone takes day 30
  EXPECT_EQ(sim.Ask("AT+CCLK=\"25/13/01,10:00:00\""), Cme(3));
  // The time zone is accepted but not kept: the clock reads back without it.
  EXPECT_EQ(sim.Ask("AT+CCLK=\"25/12/01,10:00:00+04\""), Ok());
  EXPECT_EQ(sim.Ask("AT+CCLK?"), Ok("+CCLK: \"25/12/01,10:00:00\""));
  EXPECT_EQ(sim.Ask("AT^SLNG=?"),
            Ok("^SLNG: (0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,32,104,105,107,108)"));
  EXPECT_EQ(sim.Ask("AT^SLNG=15"), Cme(4));
  EXPECT_EQ(sim.Ask("AT^SRTC=?"), Ok("^SRTC: (0-7),(0-5)"));
  EXPECT_EQ(sim.Ask("AT+CRSL=5"), Ok());
  // The volume set through AT+CRSL comes back as the second value here, so both commands work on
  // one setting.
  EXPECT_EQ(sim.Ask("AT^SRTC?"), Ok("^SRTC: 3,5,0"));
  EXPECT_EQ(sim.Ask("AT+CALM=?"), Ok("+CALM: (0-2)"));
  EXPECT_EQ(sim.Ask("AT+CVIB=2"), Cme(4));
  EXPECT_EQ(sim.Ask("AT^SMSO"), Ok("^SMSO: MS OFF"));
}

TEST(SimAreas, StateFileKeepsEveryArea) {
  // The process number keeps test runs at the same time from writing to one file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kavlor-areas-" + std::to_string(getpid()) + ".state"))
                               .string();
  Sim sim;
  // These lines change several areas away from what a fresh phone holds, so a section lost on the
  // way would show as a difference.
  sim.Ask("AT+CPBW=40,\"+420601\",145,\"a\\22b\\00\"");
  sim.Ask("AT+CLCK=\"AI\",1,\"0000\",2");
  sim.Ask("AT+CCFC=1,3,\"+420777\",,4");
  sim.Ask("AT+CCLK=\"25/12/01,10:00:00\"");
  sim.With<SecurityArea>([](SecurityArea& a) { return a.State().Pin = "8642"; });
  std::string error;
  ASSERT_TRUE(sim.phone.SaveState(path, error)) << error;
  // A second phone with its own starting values takes the file, so what it holds afterwards can be
  // compared with the first.
  Sim loaded;
  ASSERT_TRUE(loaded.phone.WithPhone([&](Phone& p) { return p.LoadState(path, error); })) << error;
  // Copies the slots of every memory, not only the one written to, so that a row loaded into the
  // wrong memory is noticed.
  auto slots = [](PhonebookArea& a) {
    std::vector<std::map<int, PhonebookSlot>> all;
    for (const auto& memory : a.Memories()) all.push_back(memory.Slots);
    return all;
  };
  EXPECT_EQ(loaded.With<PhonebookArea>(slots), sim.With<PhonebookArea>(slots));
  auto security = [](SecurityArea& a) {
    const SecurityState& s = a.State();
    return std::make_tuple(s.Pin, s.Locks, s.Forwards);
  };
  EXPECT_EQ(loaded.With<SecurityArea>(security), sim.With<SecurityArea>(security));
  EXPECT_EQ(loaded.With<PhoneSettingsArea>([](PhoneSettingsArea& a) { return a.State(); }),
            sim.With<PhoneSettingsArea>([](PhoneSettingsArea& a) { return a.State(); }));
  EXPECT_EQ(loaded.With<StatusArea>([](StatusArea& a) { return a.State(); }),
            sim.With<StatusArea>([](StatusArea& a) { return a.State(); }));
  // Malformed sections are refused whole.
  for (const char* bad : {"SM 251 \"1\" 129 \"x\"", "XX 1 \"1\" 129 \"x\"", "SM 1 \"1\" 129"}) {
    // The rows fail for a position past 250, an unknown memory and a missing name.
    EXPECT_FALSE(loaded.With<PhonebookArea>([&](PhonebookArea& a) { return a.Load({bad}); }))
        << bad;
  }
  EXPECT_FALSE(loaded.With<SecurityArea>([](SecurityArea& a) { return a.Load({"sim locked"}); }));
  EXPECT_FALSE(loaded.With<SecurityArea>([](SecurityArea& a) { return a.Load({"codes 1 2"}); }));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace phonesim
