// kavlor logo | melody get|put|delete: logos and melodies between a file and
// the phone's slots as the logo and melody windows move them (melodies
// cleaned both ways, nothing sent the phone cannot show or play, every write
// read back). Melody slots count from 1, as the melody window shows them.
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commands_phone.h"
#include "link/phone_link.h"
#include "services/media_transfer.h"
#include "services/objects.h"
#include "storage/atomic_file.h"

namespace kavlor::cli {
namespace {

// Moves one logo or one melody between a file and a numbered phone slot, or empties the slot. The
// logo and melody commands run the same function and differ only in the object type they hand it.
// Arguments are judged first, then for a put the file, and only after that is the link asked for,
// so a mistyped command or a refused file ends without the phone. The position is checked twice:
// against a fixed limit before the link, and against the phone's own range after it.
int Transfer(Context& context, std::vector<std::string>& args, int type) {
  if (args.empty()) return context.Usage("chybí get, put nebo delete");
  const std::string action = args[0];
  if (action != "get" && action != "put" && action != "delete") {
    return context.Usage("neznámá akce " + action + " (get, put, delete)");
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  const int usage = action == "delete" ? ExpectArguments(context, rest, {"POZICE"})
                                       : ExpectArguments(context, rest, {"POZICE", "SOUBOR"});
  if (usage != kExitOk) return usage;
  // The number the user sees; the phone's slot is one less for melodies.
  const int first = type == kObjectMid ? 1 : 0;
  const std::optional<int32_t> number = TextToInt(rest[0]);
  if (!number || *number < first || *number > kMaxObjectSlots) {
    return context.Usage("POZICE má být číslo " + std::to_string(first) + ".." +
                         std::to_string(kMaxObjectSlots) + ", ne " + rest[0]);
  }
  // Melody 1 becomes slot 0, while logo 0 stays slot 0; from here on only messages use the user's
  // number.
  const int slot = *number - first;
  MediaUpload upload;
  if (action == "put") {
    upload = PrepareUpload(type, rest[1]);
    if (!upload.Fault.empty()) return context.Fail("refused", upload.Fault);
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  PhoneObjects objects(*link);
  if (!objects.TypeCheck(type)) {
    return context.Fail("not_supported",
                        type == kObjectMid ? "Telefon melodie nemá" : "Telefon loga nemá");
  }
  const SlotRange range = objects.Catalogue.Range(type);
  // The range is kept in slots, so the message adds first back: a melody range of 0 to 9 is shown
  // as 1 to 10.
  if (slot < range.Low || slot > range.High) {
    return context.Fail("slot", "Telefon má pozice " + std::to_string(range.Low + first) + ".." +
                                    std::to_string(range.High + first));
  }
  if (action == "get") {
    std::string data;
    const ReadOutcome read = objects.ReadObject(type, slot, data, kObjectCapacity);
    if (read == ReadOutcome::Empty) return context.Fail("empty", "Pozice je prázdná");
    if (!ReadDone(context, *link, read, "Objekt")) return kExitFailed;
    const MediaDownload download = PrepareDownload(type, data);
    // A note does not stop the get; it goes to the error stream and the file is still written.
    if (!download.Note.empty()) context.Err() << download.Note << '\n';
    if (!WriteFileAtomically(rest[1], download.Bytes)) {
      return context.Fail("file", "Soubor nelze zapsat: " + rest[1]);
    }
    return kExitOk;
  }
  if (action == "put") {
    const SendResult sent = SendObject(objects, type, slot, upload.Bytes);
    // The fault text gets the number as typed, not the slot, so it names the position the user
    // asked for.
    if (sent != SendResult::Sent) return context.Fail("not_sent", SendFault(sent, *number));
    return kExitOk;
  }
  // Writing empty data is what deletes the object. No byte count could show whether that worked,
  // so the link's last answer decides the exit code.
  objects.WriteObject(type, slot, {});
  return link->LastOk ? kExitOk : kExitFailed;
}

int Logo(Context& context, std::vector<std::string>& args) {
  return Transfer(context, args, kObjectBmp);
}

int Melody(Context& context, std::vector<std::string>& args) {
  return Transfer(context, args, kObjectMid);
}

const Registration kLogo{{"logo", "logo get|put POZICE SOUBOR\nlogo delete POZICE",
                          "loga operátora mezi souborem .bmp a telefonem", Logo,
                          "POZICE  číslo pozice loga v telefonu (od 0)\n"
                          "SOUBOR  get: kam uložit; put: bitmapa nejvýš 151 × 83 bodů, 256 "
                          "barev, bez komprese, do 20000 bajtů"}};
const Registration kMelody{{"melody", "melody get|put POZICE SOUBOR\nmelody delete POZICE",
                            "melodie mezi souborem .mid a telefonem, vyčištěné", Melody,
                            "POZICE  číslo melodie, od 1 (jako v okně Melodie)\n"
                            "SOUBOR  get: kam uložit vyčištěnou kopii; put: jednostopý soubor "
                            "MIDI (formát 0)"}};

}  // namespace
}  // namespace kavlor::cli
