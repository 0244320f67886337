// kavlor midi info | clean | devices | play, kavlor bmp info: melody and logo
// files on the computer; no phone needed.
#include <fstream>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_ui.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "media/dib_picture.h"
#include "media/midi_player.h"
#include "storage/atomic_file.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

// Examines melody and logo files, writes a melody's cleaned copy, lists the MIDI outputs and plays
// a melody. Midi and Bmp take the action word off the arguments and pass the rest to one function
// per action. An action that takes a file checks the argument count first, then that the file
// opens, and only then lets a reader fill a record from it. The readers report through that
// record's flags, which the action turns into a message, JSON members or an exit code.
const char* YesNo(bool value) {
  return value ? "ano" : "ne";
}

// Opens the file only to learn whether it can be opened. That keeps a missing file apart from one
// of the wrong format, which the callers recognise later from the reader's flags.
bool Readable(Context& context, const std::string& path) {
  if (std::ifstream(path, std::ios::binary)) return true;
  context.Err() << "Soubor nelze otevřít: " << path << '\n';
  return false;
}

int MidiInfo(Context& context, std::vector<std::string>& args) {
  // The short form works because kExitOk is zero: a count that fits skips the return, and a usage
  // code is passed straight on.
  if (const int usage = ExpectArguments(context, args, {"SOUBOR"})) return usage;
  if (!Readable(context, args[0])) return kExitFailed;
  MidiFile file;
  ReadMidiFile(args[0], false, file);
  // The track name is held in code page 1250, while both kinds of output are UTF-8.
  const std::string name = Cp1250ToUtf8(file.TrackName);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("midi")
        .Value(file.HeaderRead)
        .Key("format")
        .Value(int{file.Format})
        .Key("tracks")
        .Value(int{file.TrackCount})
        .Key("division")
        .Value(int{file.Division})
        .Key("time_code")
        .Value(IsTimeCodeDivision(file.Division))
        .Key("ms_per_tick")
        .Value(file.MsPerTick)
        .Key("track_name")
        .Value(name)
        .Key("events")
        .Value(static_cast<int64_t>(file.Events.size()))
        .Key("playable")
        .Value(Playable(file))
        .EndObject()
        .Finish();
  } else {
    std::ostream& out = context.Out();
    // Only a remark: the lines below are printed all the same, and the exit code tells the
    // failure.
    if (!file.HeaderRead) out << "Soubor není ve formátu MIDI.\n";
    out << "Formát: " << file.Format << '\n'
        << "Stop: " << file.TrackCount << '\n'
        << "Dělení: " << file.Division << (IsTimeCodeDivision(file.Division) ? " (časový kód)" : "")
        << '\n'
        << "Milisekund na tik: " << file.MsPerTick << '\n'
        << "Název stopy: " << name << '\n'
        << "Načtených událostí: " << file.Events.size() << '\n'
        << "Přehratelný: " << YesNo(Playable(file)) << '\n';
  }
  // A file with a header that cannot be played still succeeds; playability is reported, not
  // judged.
  return file.HeaderRead ? kExitOk : kExitFailed;
}

// The copy the phone's melody store gets.
int MidiClean(Context& context, std::vector<std::string>& args) {
  if (const int usage = ExpectArguments(context, args, {"VSTUP", "VÝSTUP"})) return usage;
  if (!Readable(context, args[0])) return kExitFailed;
  MidiFile file;
  // The reader puts the cleaned copy into this buffer and returns its length, with zero for no
  // copy. The buffer's size therefore limits the melody that can be cleaned.
  std::vector<uint8_t> copy(kMelodyCopyCapacity);
  size_t length = ReadMidiFile(args[0], false, file, copy);
  // Has to come before the general zero case, which would blame the size of the copy for a track
  // that was too long to begin with.
  if (length == 0 && file.TrackTooLong) {
    context.Err() << "Stopa má " << kMaxTrackLength
                  << " bajtů nebo víc; melodii nelze přehrát ani vyčistit.\n";
    return kExitFailed;
  }
  if (length == 0) {
    // With the long track ruled out, the header flag splits what is left: a header means the copy
    // did not fit, no header means the file is not MIDI.
    context.Err() << (file.HeaderRead ? "Vyčištěná kopie se nevejde do " +
                                            std::to_string(kMelodyCopyCapacity - 1) + " bajtů.\n"
                                      : std::string("Soubor není ve formátu MIDI.\n"));
    return kExitFailed;
  }
  // The explicit length keeps out the unused end of the buffer and lets zero bytes inside the MIDI
  // data through, where a C string would stop at the first one.
  if (!WriteFileAtomically(args[1],
                           std::string_view(reinterpret_cast<const char*>(copy.data()), length))) {
    context.Err() << Cp1250ToUtf8(MessageText(33)) << ": " << args[1] << '\n';
    return kExitFailed;
  }
  if (context.Options().json) {
    JsonWriter(context.Out())
        .BeginObject()
        .Key("bytes")
        .Value(static_cast<int64_t>(length))
        .EndObject()
        .Finish();
  } else {
    context.Out() << "Zapsáno " << length << " bajtů: " << args[1] << '\n';
  }
  return kExitOk;
}

int MidiDevices(Context& context, std::vector<std::string>& args) {
  if (const int usage = ExpectArguments(context, args, {})) return usage;
  auto output = MakeSystemMidiOutput();
  const int chosen = ChooseMidiDevice(*output);
  const int count = output->DeviceCount();
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject().Key("chosen").Value(chosen).Key("devices").BeginArray();
    for (int i = 0; i < count; ++i) {
      auto name = output->DeviceName(i);
      json.BeginObject().Key("index").Value(i).Key("name");
      // A device without a readable name still takes its line, as null here and as a placeholder
      // in the text, so the indices stay complete.
      if (name) {
        json.Value(*name);
      } else {
        json.Null();
      }
      json.EndObject();
    }
    json.EndArray().EndObject().Finish();
    return kExitOk;
  }
  if (count == 0) context.Out() << "Žádné výstupní zařízení MIDI.\n";
  for (int i = 0; i < count; ++i) {
    context.Out() << (i == chosen ? "* " : "  ") << i << "  "
                  << output->DeviceName(i).value_or("(nelze zjistit)") << '\n';
  }
  return kExitOk;
}

// The first device whose name contains `wanted` (ASCII case ignored); -1.
int FindDevice(MidiOutput& output, const std::string& wanted) {
  // Both sides are put in upper case, so "synth" finds "USB Synth". An empty text would match the
  // first device that has a name, which is why MidiPlay calls this only with a value.
  const Text upper = UpperCaseAscii(wanted);
  for (int i = 0; i < output.DeviceCount(); ++i) {
    auto name = output.DeviceName(i);
    if (name && UpperCaseAscii(*name).find(upper) != std::string::npos) return i;
  }
  return -1;
}

// Plays to the end or until Ctrl-C, which stops the notes and closes the
// device. Without a device the schedule runs all the same, silently.
int MidiPlay(Context& context, std::vector<std::string>& args) {
  const std::string wanted = TakeValue(args, "--device");
  if (const int usage = ExpectArguments(context, args, {"SOUBOR"})) return usage;
  if (!Readable(context, args[0])) return kExitFailed;
  auto output = MakeSystemMidiOutput();
  LoopOneShotTimer timer;
  // Declared after the output and the timer it is built on. Locals are destroyed in reverse order,
  // so the player goes first, while both still exist.
  MidiPlayer player(*output, timer);
  if (!wanted.empty()) {
    int device = FindDevice(*output, wanted);
    if (device < 0) {
      context.Err() << "Zařízení MIDI nenalezeno: " << wanted << '\n';
      return kExitFailed;
    }
    // Without --device this is skipped and the player keeps the choice it made itself.
    player.ChooseDevice(device);
  }
  player.Read(args[0], false);
  if (!player.File().HeaderRead) {
    context.Err() << "Soubor není ve formátu MIDI.\n";
    return kExitFailed;
  }
  // Counts the events loaded, before playback; the closing line prints this number when the melody
  // ran to its end.
  const size_t events = player.File().Events.size();
  if (player.ChosenDevice() < 0) {
    context.Out() << "Žádné zařízení MIDI: přehrávání je tiché.\n";
  } else {
    context.Out() << "Zařízení: " << output->DeviceName(player.ChosenDevice()).value_or("") << '\n';
  }
  context.Out().flush();  // before the wait, also when the output is a pipe
  // Play starts the melody and the timer loop below carries it on. A message returned here is
  // printed but does not end the command.
  const Text outcome = player.Play();
  if (!outcome.empty()) context.Err() << Cp1250ToUtf8(outcome) << '\n';
  timer.Run([] { return InterruptRequested(); });
  // Must be asked before Stop. A melody still playing once the loop has ended was cut short by
  // Ctrl-C, and after Stop that could no longer be told.
  const bool interrupted = player.Playing();
  player.Stop();
  if (interrupted) TakeInterrupt();
  context.Out() << (interrupted ? "Zastaveno.\n"
                                : "Přehráno událostí: " + std::to_string(events) + "\n");
  // Stopping with Ctrl-C counts as a normal end, so both ways out give the same exit code.
  return kExitOk;
}

int Midi(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí info, clean, devices nebo play");
  // A copy, because the erase moves the next argument to the front; a reference would then name
  // the file instead of the action.
  const std::string sub = args.front();
  args.erase(args.begin());
  if (sub == "info") return MidiInfo(context, args);
  if (sub == "clean") return MidiClean(context, args);
  if (sub == "devices") return MidiDevices(context, args);
  if (sub == "play") return MidiPlay(context, args);
  return context.Usage("neznámá akce " + sub + " (info, clean, devices, play)");
}

// The code goes to scripts as reason_code, the text to people. Both point at string literals, so a
// Reason owns nothing and can be copied freely.
struct Reason {
  const char* code;
  const char* text;
};

// There is no default case, so a compiler can warn when a new verdict lacks one. The limits in the
// texts are written by hand and do not follow the constants JudgeLogo uses.
Reason ReasonOf(LogoVerdict verdict) {
  switch (verdict) {
    case LogoVerdict::Accepted:
      return {"", ""};
    case LogoVerdict::Unreadable:
      return {"unreadable", "soubor nelze přečíst jako bitmapu"};
    case LogoVerdict::NotBitmap:
      return {"not-bitmap", "soubor nezačíná znaky \"BM\""};
    case LogoVerdict::Compressed:
      return {"compressed", "bitmapa je komprimovaná"};
    case LogoVerdict::TooWide:
      return {"too-wide", "šířka je větší než 151 bodů"};
    case LogoVerdict::TooHigh:
      return {"too-high", "výška je větší než 83 bodů"};
    case LogoVerdict::TooManyColours:
      return {"too-many-colours", "více než 256 barev"};
  }
  return {"", ""};
}

int BmpInfo(Context& context, std::vector<std::string>& args) {
  if (const int usage = ExpectArguments(context, args, {"SOUBOR"})) return usage;
  if (!Readable(context, args[0])) return kExitFailed;
  const DibPicture picture = ReadDibPicture(args[0], true);
  const LogoVerdict verdict = JudgeLogo(picture);
  const Reason reason = ReasonOf(verdict);
  const bool accepted = verdict == LogoVerdict::Accepted;
  const DibInfoHeader& info = picture.InfoHeader;
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject().Key("bitmap").Value(picture.HeadersRead());
    // Without headers the size and colour members are left out, not filled with zeros, so a script
    // has to look at bitmap first.
    if (picture.HeadersRead()) {
      json.Key("width")
          .Value(int64_t{picture.Width()})
          .Key("height")
          .Value(int64_t{picture.Height()})
          .Key("top_down")
          .Value(picture.TopDown())
          .Key("bits_per_pixel")
          .Value(int{info.BitCount})
          .Key("colour_count")
          .Value(int64_t{picture.ColourCount})
          .Key("compressed")
          .Value(picture.Compressed);
    }
    json.Key("accepted").Value(accepted).Key("reason_code").Value(reason.code);
    json.Key("reason").Value(reason.text).EndObject().Finish();
  } else {
    std::ostream& out = context.Out();
    if (picture.HeadersRead()) {
      out << "Šířka: " << picture.Width() << '\n'
          << "Výška: " << picture.Height() << (picture.TopDown() ? " (řádky shora)" : "") << '\n'
          << "Bitů na bod: " << info.BitCount << '\n'
          << "Barev: " << picture.ColourCount << '\n'
          << "Komprimovaná: " << YesNo(picture.Compressed) << '\n';
    }
    out << "Vhodná jako logo: " << YesNo(accepted);
    if (!accepted) out << " (" << reason.text << ')';
    out << '\n';
  }
  // A bitmap that is refused as a logo still gives kExitOk; only missing headers fail. Scripts
  // must read accepted to learn the verdict.
  return picture.HeadersRead() ? kExitOk : kExitFailed;
}

int Bmp(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí info");
  if (args.front() != "info") return context.Usage("neznámá akce " + args.front() + " (info)");
  args.erase(args.begin());
  return BmpInfo(context, args);
}

const Registration midi{{"midi",
                         "midi info SOUBOR\nmidi clean VSTUP VÝSTUP\nmidi devices\n"
                         "midi play SOUBOR [--device NÁZEV]",
                         "melodie: údaje, kopie pro telefon, výstupy, přehrání", Midi,
                         "info SOUBOR         formát, stopy, časování, název, zda je přehratelná\n"
                         "clean VSTUP VÝSTUP  kopie, jakou bere paměť melodií telefonu\n"
                         "devices             výstupy MIDI (* ten zvolený)\n"
                         "--device NÁZEV      play: výstup, jehož název obsahuje NÁZEV\n"
                         "--json              info, clean, devices: údaje pro skripty"}};
// The key list is plain text kept in step by hand with the members BmpInfo writes.
const Registration bmp{{"bmp", "bmp info SOUBOR",
                        "bitmapa loga: rozměry, barvy a zda ji seznam log přijme", Bmp,
                        "SOUBOR  bitmapa (.bmp)\n"
                        "--json  {bitmap, width, height, top_down, bits_per_pixel, colour_count, "
                        "compressed, accepted, reason_code, reason}"}};

}  // namespace
}  // namespace kavlor::cli
