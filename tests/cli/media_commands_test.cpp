// kavlor midi and kavlor bmp as programs: output, exit codes, and a quiet
// terminal on a machine without a sound system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "unit/media/media_fixtures.h"

extern char** environ;

namespace kavlor {
namespace {

using test::Bytes;
using test::EndOfTrack;
using test::Ev;
using test::operator+;
using test::TempFolder;

const std::string kKavlor = std::string(KAVLOR_BIN_DIR) + "/src/cli/kavlor";

struct Result {
  int exit = -1;
  std::string out, err;
};

// Runs kavlor with its output and error output on pipes.
class Kavlor {
 public:
  explicit Kavlor(std::vector<std::string> args) {
    args.insert(args.begin(), kKavlor);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&pid_, kKavlor.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    fds_[0] = out[0];
    fds_[1] = err[0];
  }
  ~Kavlor() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  Kavlor(const Kavlor&) = delete;
  Kavlor& operator=(const Kavlor&) = delete;

  // Reads until the output holds a line break (at most 10 s of silence).
  void AwaitLine() {
    while (result_.out.find('\n') == std::string::npos && Pump()) {
    }
  }
  void Interrupt() { kill(pid_, SIGINT); }

  Result Finish() {
    while (Pump()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    result_.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result_;
  }

 private:
  // One wait on both pipes; false when both have ended or 10 s passed silently.
  bool Pump() {
    pollfd polled[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
    if (fds_[0] < 0 && fds_[1] < 0) return false;
    if (poll(polled, 2, 10000) <= 0) return false;
    std::string* sinks[2] = {&result_.out, &result_.err};
    for (int i = 0; i < 2; ++i) {
      if (fds_[i] < 0 || polled[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds_[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds_[i]);
        fds_[i] = -1;
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int fds_[2] = {-1, -1};
  Result result_;
};

Result RunKavlor(std::vector<std::string> args) {
  return Kavlor(std::move(args)).Finish();
}

const Bytes kTune =
    test::SingleTrack(test::Meta(0, 0x03, {'P', 0xED, 's', 'e', 0xF2}) + Ev(0, {0x90, 60, 100}) +
                      Ev(24, {0x80, 60, 0}) + EndOfTrack());

TEST(MidiCommandTest, InfoInJsonAndText) {
  TempFolder folder;
  std::string path = folder.Write("tune.mid", kTune);
  Result json = RunKavlor({"midi", "info", path, "--json"});
  EXPECT_EQ(json.exit, 0) << json.err;
  // The track name is code page 1250 in the file, UTF-8 on the terminal.
  EXPECT_EQ(json.out,
            "{\"midi\":true,\"format\":0,\"tracks\":1,\"division\":96,\"timeCode\":false,"
            "\"msPerTick\":5.208333333333333,\"trackName\":\"Píseň\",\"events\":2,"
            "\"playable\":true}\n");
  Result text = RunKavlor({"midi", "info", path});
  EXPECT_NE(text.out.find("Načtených událostí: 2\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Přehratelný: ano\n"), std::string::npos);

  Result junk = RunKavlor({"midi", "info", folder.Write("junk.mid", test::TextBytes("junk"))});
  EXPECT_EQ(junk.exit, 1);
  EXPECT_NE(junk.out.find("Soubor není ve formátu MIDI."), std::string::npos);
  EXPECT_EQ(RunKavlor({"midi", "info", folder.Path() + "missing.mid"}).exit, 1);
}

TEST(MidiCommandTest, CleanWritesThePhonesCopy) {
  TempFolder folder;
  std::string in = folder.Write("tune.mid", kTune);
  std::string out = folder.Path() + "clean.mid";
  Result result = RunKavlor({"midi", "clean", in, out});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(test::ReadAll(out),
            test::SingleTrack(Ev(0, {0x90, 60, 100}) + Ev(24, {0x80, 60, 0}) + EndOfTrack()));

  // A copy over 19999 bytes is refused, not cut.
  std::string big = folder.Write(
      "big.mid", test::SingleTrack(test::Repeat(Ev(0, {0x90, 60, 100}), 5000) + EndOfTrack()));
  Result tooBig = RunKavlor({"midi", "clean", big, folder.Path() + "big-clean.mid"});
  EXPECT_EQ(tooBig.exit, 1);
  EXPECT_NE(tooBig.err.find("19999"), std::string::npos) << tooBig.err;
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "big-clean.mid"));

  Result noFolder = RunKavlor({"midi", "clean", in, folder.Path() + "none/clean.mid"});
  EXPECT_EQ(noFolder.exit, 1);
  EXPECT_NE(noFolder.err.find("Soubor nelze vytvořit"), std::string::npos) << noFolder.err;
}

// Without a sound system the device list is empty and ALSA's complaint does
// not reach the terminal; with one, the chosen device is marked.
TEST(MidiCommandTest, DevicesSayNothingOnStandardError) {
  Result result = RunKavlor({"midi", "devices", "--json"});
  EXPECT_EQ(result.exit, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.rfind("{\"chosen\":", 0), 0u) << result.out;
  Result text = RunKavlor({"midi", "devices"});
  EXPECT_EQ(text.err, "");
}

TEST(MidiCommandTest, PlaysToTheEnd) {
  TempFolder folder;
  Result result = RunKavlor({"midi", "play", folder.Write("tune.mid", kTune)});
  EXPECT_EQ(result.exit, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Přehráno událostí: 2\n"), std::string::npos) << result.out;

  Result unknown =
      RunKavlor({"midi", "play", folder.Path() + "tune.mid", "--device", "no such synth"});
  EXPECT_EQ(unknown.exit, 1);
  EXPECT_NE(unknown.err.find("Zařízení MIDI nenalezeno: no such synth"), std::string::npos);
}

TEST(MidiCommandTest, CtrlCStopsPlaybackCleanly) {
  TempFolder folder;
  // 480 ticks at 500 ms each: four minutes before the note-off.
  std::string path = folder.Write(
      "long.mid",
      test::SingleTrack(Ev(0, {0x90, 60, 100}) + Ev(480, {0x80, 60, 0}) + EndOfTrack(), 1));
  auto start = std::chrono::steady_clock::now();
  Kavlor kavlor({"midi", "play", path});
  kavlor.AwaitLine();
  kavlor.Interrupt();
  Result result = kavlor.Finish();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(result.exit, 0);
  EXPECT_NE(result.out.find("Zastaveno.\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

TEST(BmpCommandTest, InfoTellsWhetherTheLogoListTakesIt) {
  TempFolder folder;
  test::BmpSpec spec;
  spec.width = 152;
  spec.height = 2;
  spec.bits = 24;
  spec.rows.assign(2, Bytes(152 * 3, 0));
  Result wide = RunKavlor({"bmp", "info", folder.Write("wide.bmp", test::MakeBmp(spec)), "--json"});
  EXPECT_EQ(wide.exit, 0);
  EXPECT_EQ(wide.out,
            "{\"bitmap\":true,\"width\":152,\"height\":2,\"topDown\":false,\"bitsPerPixel\":24,"
            "\"colourCount\":0,\"compressed\":false,\"accepted\":false,\"reasonCode\":\"too-wide\","
            "\"reason\":\"šířka je větší než 151 bodů\"}\n");

  spec.width = 2;
  spec.rows.assign(2, Bytes(8, 0));
  Result small = RunKavlor({"bmp", "info", folder.Write("small.bmp", test::MakeBmp(spec))});
  EXPECT_EQ(small.exit, 0);
  EXPECT_EQ(
      small.out,
      "Šířka: 2\nVýška: 2\nBitů na bod: 24\nBarev: 0\nKomprimovaná: ne\nVhodná jako logo: ano\n");

  Result text =
      RunKavlor({"bmp", "info", folder.Write("text.bmp", test::TextBytes("hello, world!!"))});
  EXPECT_EQ(text.exit, 1);
  EXPECT_EQ(text.out, "Vhodná jako logo: ne (soubor nezačíná znaky \"BM\")\n");
}

TEST(MediaCommandTest, UsageErrors) {
  for (std::vector<std::string> args : {std::vector<std::string>{"midi"},
                                        {"midi", "info"},
                                        {"midi", "sing"},
                                        {"bmp"},
                                        {"bmp", "info", "a", "b"}}) {
    Result result = RunKavlor(args);
    EXPECT_EQ(result.exit, 2) << args.size();
    EXPECT_NE(result.err.find("Použití: kavlor"), std::string::npos);
  }
}

}  // namespace
}  // namespace kavlor
