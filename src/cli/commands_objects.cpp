// kavlor networks | operators | object | cards | calendar | vcard | vcal:
// networks and preferred operators, the phone's object slots, its business
// cards and calendar, and vCard/vCalendar files read as an import reads them.
#include <algorithm>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_ui.h"
#include "cli/commands_phone.h"
#include "cli/json.h"
#include "desk/view_export.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "media/dib_picture.h"
#include "media/midi_file.h"
#include "services/cards_calendar.h"
#include "services/networks.h"
#include "services/objects.h"
#include "storage/atomic_file.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "storage/vcalendar.h"
#include "storage/vcard.h"
#include "texts/message_texts.h"
#include "texts/national_tables.h"

namespace kavlor::cli {
namespace {

// Message texts and stored names are in code page 1250, while literals in these sources, arguments
// and terminal output are UTF-8. A Text has to pass through here before it is joined to a literal
// or a path, or the resulting line would mix two encodings.
std::string U(const Text& text) {
  return Cp1250ToUtf8(text);
}

// Gives an empty optional when the text is no number. Range is left to the callers: Operators
// wants 1 or more, Object wants 0..INT16_MAX, and ExportCards looks the number up among the
// contacts.
std::optional<int> Number(const std::string& text) {
  return TextToInt(text);
}

// --- networks and operators ---

void PrintNetworkList(Context& context, const char* title, const NetworkList& list) {
  context.Out() << title << ":\n";
  // Status is printed as stored. In the preferred list it holds the position, so the first column
  // is the number that "operators set" and "operators clear" take.
  for (const NetworkEntry& n : list)
    context.Out() << "  " << n.Status << "  " << n.Code << "  " << U(n.Name) << "  ("
                  << U(CountryName(n.Code)) << ")\n";
}

// Writes one member, so the caller must have an object open. The country is worked out from the
// code on output; it is not a part of the entry.
void JsonNetworkList(JsonWriter& json, const char* key, const NetworkList& list) {
  json.Key(key).BeginArray();
  for (const NetworkEntry& n : list)
    json.BeginObject()
        .Key("status")
        .Value(n.Status)
        .Key("code")
        .Value(n.Code)
        .Key("name")
        .Value(U(n.Name))
        .Key("country")
        .Value(U(CountryName(n.Code)))
        .EndObject();
  json.EndArray();
}

int Networks(Context& context, std::vector<std::string>& args) {
  // The flag is taken out of args first; whatever Leftovers still finds there is a usage error.
  const bool available = TakeFlag(args, "--available");
  if (const int usage = Leftovers(context, args)) return usage;
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  NetworkLists lists;
  // The built-in networks stand in for a table the phone refused.
  ReadOutcome outcome = ReadKnownNetworks(*link, lists);
  if (outcome == ReadOutcome::Refused) outcome = ReadOutcome::Done;
  // Once the phone has not answered, the further reads are skipped and that outcome goes straight
  // to ReadDone. Otherwise Combine folds each new outcome into the earlier ones, so one check at
  // the end covers the lot.
  if (outcome != ReadOutcome::NotAnswered)
    outcome = Combine(outcome, ReadPreferredOperators(*link, lists));
  if (available && outcome != ReadOutcome::NotAnswered)
    outcome =
        Combine(outcome, ReadAvailableNetworks(*link, lists, context.Settings().AvailNetsTimeOut));
  // Checked before the first byte of output, so a failed read leaves no half-written JSON behind
  // it.
  if (!ReadDone(context, *link, outcome, "Sítě")) return kExitFailed;
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject();
    // A list that was not read is left out together with its key; an empty array therefore means a
    // list that was read and has no entries.
    if (lists.Available) JsonNetworkList(json, "available", *lists.Available);
    if (lists.Preferred) JsonNetworkList(json, "preferred", *lists.Preferred);
    if (lists.Known) JsonNetworkList(json, "known", *lists.Known);
    json.EndObject().Finish();
  } else {
    // The string made by U is a temporary. It lives until the end of the whole call expression, so
    // its c_str() stays valid while PrintNetworkList runs, but it must not be kept longer.
    if (lists.Available) PrintNetworkList(context, U(MessageText(28)).c_str(), *lists.Available);
    if (lists.Preferred) PrintNetworkList(context, U(MessageText(29)).c_str(), *lists.Preferred);
    if (lists.Known) PrintNetworkList(context, U(MessageText(30)).c_str(), *lists.Known);
  }
  return kExitOk;
}

// A network code of TS 24.008: three digits of the country, two or three
// of the network.
bool IsNetworkCode(const std::string& code) {
  // The length test also turns away an empty code, which all_of alone would accept. "23003"
  // passes; "2300" fails by length, and "23003 " has six characters but fails on the space.
  return (code.size() == 5 || code.size() == 6) &&
         std::all_of(code.begin(), code.end(), [](char c) { return IsDigit(c); });
}

// Changes one position by reading the preferred list, altering it in memory and writing it back.
// Arguments are checked in full before the link is asked for, so a mistyped command does not reach
// the phone.
int Operators(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí set nebo clear");
  const std::string verb = args[0];
  if (verb != "set" && verb != "clear") {
    return context.Usage("neznámá akce " + verb + " (set, clear)");
  }
  const bool set = verb == "set";
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Past this check args[1] is present, and args[2] as well for set. For clear there is no
  // args[2], so later code may touch it only under set.
  if (set ? ExpectArguments(context, rest, {"POZICE", "KÓD"})
          : ExpectArguments(context, rest, {"POZICE"})) {
    return kExitUsage;
  }
  auto position = Number(args[1]);
  if (!position || *position < 1) {
    return context.Usage("POZICE má být číslo od 1, ne " + args[1]);
  }
  // Nothing but the code reaches the phone: "23003\";AT..." is refused whole.
  if (set && !IsNetworkCode(args[2])) {
    return context.Fail("bad_code",
                        U(MessageText(38)) + " (5 nebo 6 číslic, např. 23003; ne " + args[2] + ")");
  }
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  NetworkLists lists;
  // The outcome is not looked at: the known networks only accompany the change, and a missing
  // table is handed to ApplyPreferredOperator as null.
  ReadKnownNetworks(*link, lists);
  // The whole list is written back: one not read whole would lose positions.
  const ReadOutcome read = ReadPreferredOperators(*link, lists);
  if (!ReadDone(context, *link, read, "Preferovaní operátoři")) return kExitFailed;
  // A read can end well and still bring no list; without this test the dereference below would
  // have nothing to refer to.
  if (!lists.Preferred) {
    return context.Fail("not_supported", "Telefon nemá seznam preferovaných operátorů");
  }
  NetworkList& preferred = *lists.Preferred;
  // A position is the entry's Status, not its index in the list. With entries at positions 1 and
  // 4, position 4 is found at index 1, while position 2 is free although index 1 exists.
  const bool occupied = FindPreferred(preferred, *position) != nullptr;
  if (set) {
    // The command names the position: an entry there is replaced.
    PreferredOutcome outcome = ApplyPreferredOperator(
        preferred, lists.Known ? &*lists.Known : nullptr, Utf8ToCp1250(args[2]), args[1],
        occupied ? std::optional<int>(*position) : std::nullopt, true);
    // A refusal prints its two message texts and gives the failed exit code; the other outcomes
    // short of Applied are reported as a usage error. In both cases the function returns before
    // the write, so the phone keeps its list.
    if (outcome == PreferredOutcome::Refused) {
      context.Err() << U(MessageText(37)) << ": " << U(MessageText(38)) << '\n';
      return kExitFailed;
    }
    if (outcome != PreferredOutcome::Applied) {
      return context.Usage("operátora " + args[2] + " nelze na pozici " + args[1] + " zapsat");
    }
  } else if (occupied) {
    for (size_t i = 0; i < preferred.size(); ++i)
      if (preferred[i].Status == *position) preferred.Remove(i);
  }
  // Clearing a free position also comes here, with the list unchanged. The result of the write is
  // taken from LastOk, so no other command may be sent over the link between these two lines.
  WritePreferredOperators(*link, lists);
  return link->LastOk ? kExitOk : kExitFailed;
}

// --- objects ---

int ObjectList(Context& context, PhoneObjects& objects) {
  // Fills the catalogue that Offers and Range read below, so it has to come first.
  objects.QueryObjectTypes();
  const ObjectCatalogue& c = objects.Catalogue;
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginArray();
    for (int type : {kObjectBmp, kObjectMid, kObjectVcs, kObjectVcf}) {
      // A kind the phone does not offer is passed over, which also keeps Range from being asked
      // about it.
      if (!c.Offers(type)) continue;
      json.BeginObject()
          .Key("type")
          .Value(std::string(ObjectTypeCode(type)))
          .Key("low")
          .Value(c.Range(type).Low)
          .Key("high")
          .Value(c.Range(type).High)
          .EndObject();
    }
    json.EndArray().Finish();
  } else {
    for (int type : {kObjectBmp, kObjectMid, kObjectVcs, kObjectVcf})
      if (c.Offers(type))
        context.Out() << ObjectTypeCode(type) << "  " << c.Range(type).Low << "-"
                      << c.Range(type).High << '\n';
  }
  // A catalogue without types gives the failed exit code even though the output, an empty array
  // under --json, has been written by then.
  return c.Types != 0 ? kExitOk : kExitFailed;
}

// Whether a file is of the slot's kind: a melody slot takes a Standard MIDI
// File, a logo slot a bitmap the phone can show. Says why not.
bool FitsSlot(Context& context, int type, const std::string& path) {
  // Runs before the link is opened and reports its own error, so the caller only has to turn false
  // into an exit code. Kinds other than mid and bmp, that is vcs and vcf, pass with no look at
  // their content.
  if (type == kObjectMid) {
    MidiFile file;
    ReadMidiFile(path, false, file);
    // The verdict rests on the header alone: a file whose header was read is accepted here
    // whatever its tracks hold.
    if (file.HeaderRead) return true;
    context.Fail("wrong_kind", path + " není soubor MIDI; pozice mid bere jen melodie MIDI");
    return false;
  }
  if (type == kObjectBmp) {
    // Bitmaps pass two tests. This one judges the decoded picture; the one below judges the raw
    // bytes, because a picture can decode well although the file is longer or shorter than it
    // should be.
    const LogoVerdict verdict = JudgeLogo(ReadDibPicture(path, true));
    if (verdict != LogoVerdict::Accepted) {
      context.Fail("wrong_kind", path + " není bitmapa, kterou telefon zobrazí (kavlor bmp info " +
                                     path + " řekne proč)");
      return false;
    }
    // The phone takes the bytes as they are: a bitmap cut short or with
    // more after it goes whole or not at all.
    std::string bytes;
    ReadWholeFile(path, bytes);
    const Text problem =
        WholeBitmapProblem(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // An empty text means no problem was found; otherwise the text is the reason, in code page
    // 1250, and goes into the message.
    if (problem.empty()) return true;
    // en: "... is not a whole bitmap (...)"
    context.Fail("wrong_kind", path + " není celá bitmapa (" + Cp1250ToUtf8(problem) + ")");
    return false;
  }
  return true;
}

// Checks the action, the number of arguments, the slot and, for put, the file before it asks for
// the link. Only then is PhoneObjects made, and list, get, put and delete part ways.
int Object(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return context.Usage("chybí list, get, put nebo delete");
  const std::string action = args[0];
  const bool hasSlot = action == "get" || action == "put" || action == "delete";
  if (action != "list" && !hasSlot) {
    return context.Usage("neznámá akce " + action + " (list, get, put, delete)");
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // The count differs by action: none for list, two for delete, three for get and put. Past this
  // point args[1] and args[2] are present for the slot actions, and args[3] for get and put.
  const int usage = action == "list" ? ExpectArguments(context, rest, {})
                    : action == "delete"
                        ? ExpectArguments(context, rest, {"DRUH", "POZICE"})
                        : ExpectArguments(context, rest, {"DRUH", "POZICE", "SOUBOR"});
  if (usage != kExitOk) return usage;
  // Both stay at these values for list, which returns before either is used. For the other actions
  // the checks below guarantee a type of 0 or more and a filled slot, so *slot is valid later.
  int type = -1;
  std::optional<int> slot;
  if (hasSlot) {
    type = ObjectTypeOfCode(args[1]);
    slot = Number(args[2]);
    if (type < 0) return context.Usage("neznámý druh " + args[1] + " (bmp, mid, vcs, vcf)");
    if (!slot || *slot < 0 || *slot > INT16_MAX) {
      return context.Usage("POZICE má být číslo 0.." + std::to_string(INT16_MAX) + ", ne " +
                           args[2]);
    }
  }
  if (action == "put") {
    std::string data;
    // The size limit is the same kObjectCapacity that get passes to ReadObject. An empty file is
    // refused because writing empty data is how delete clears a slot: put would erase the object
    // instead of storing one.
    if (ReadWholeFile(args[3], data) != 0 || data.empty() || data.size() > kObjectCapacity) {
      return context.Fail("file",
                          "Soubor nelze přečíst nebo je prázdný či příliš velký: " + args[3]);
    }
    if (!FitsSlot(context, type, args[3])) return kExitFailed;
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (!HasObjectStore(*link)) return context.Fail("not_supported", "Telefon nemá úložiště objektů");
  PhoneObjects objects(*link);
  if (action == "list") return ObjectList(context, objects);
  if (action == "get") {
    std::string data;
    const ReadOutcome read = objects.ReadObject(type, *slot, data, kObjectCapacity);
    // Has to be tested before ReadDone so that an empty slot gets its own "empty" error.
    if (read == ReadOutcome::Empty) return context.Fail("empty", "Pozice je prázdná");
    if (!ReadDone(context, *link, read, "Objekt")) return kExitFailed;
    // The file is touched only after the whole object has been read, so a failed read leaves a
    // file already at that path as it was.
    if (!WriteFileAtomically(args[3], data)) {
      return context.Fail("file", U(MessageText(33)) + ": " + args[3]);
    }
    return kExitOk;
  }
  if (action == "put") {
    std::string data;
    ReadWholeFile(args[3], data);
    // WriteObject returns how many bytes it wrote; a count short of the full size is a failure.
    // For 100 bytes of data, 99 written gives the failed exit code.
    return objects.WriteObject(type, *slot, data) == data.size() ? kExitOk : kExitFailed;
  }
  // Deleting is writing an object of no bytes. The returned count could not tell success from
  // failure here, as it would be 0 in both cases, so LastOk decides.
  objects.WriteObject(type, *slot, {});
  return link->LastOk ? kExitOk : kExitFailed;
}

// --- cards and calendar ---

// Writes the file, or the text to standard output (in UTF-8).
int Deliver(Context& context, const std::string& output, const std::string& bytes) {
  // An empty output stands for standard output. The bytes are in code page 1250: they are
  // converted for the terminal but go into a file unchanged.
  if (output.empty()) {
    context.Out() << U(bytes);
    return kExitOk;
  }
  if (WriteFileAtomically(output, bytes)) return kExitOk;
  return context.Fail("file", U(MessageText(33)) + ": " + output);
}

// Declared ahead because Cards and Calendar use these two printers, whose bodies stand further
// down beside the Field table code. The later unnamed namespace blocks are the same namespace, so
// these declarations and those bodies match.
template <typename Contacts>
void PrintContacts(Context& context, const Contacts& contacts);
void PrintCalendar(Context& context, const CalendarList& list);

// Whether the phone's object store offers the kind; says so when not.
bool OffersObjects(Context& context, PhoneObjects& objects, int type, const char* what) {
  // The query fills the catalogue first; Offers on the next line answers from it.
  objects.QueryObjectTypes();
  if (objects.Catalogue.Offers(type)) return true;
  context.Fail("not_supported", std::string("Telefon ") + what + " nemá");
  return false;
}

// Shared by "cards read" and "calendar read". The option is taken out before args[0] is examined,
// so it may stand before or after the word read. Returns 0 when the arguments are in order, and
// leaves the path in output.
int ReadCommand(Context& context, std::vector<std::string>& args, std::string& output) {
  output = TakeValue(args, "--output");
  if (args.empty()) return context.Usage("chybí read");
  if (args[0] != "read") return context.Usage("neznámá akce " + args[0] + " (read)");
  return Leftovers(context, {args.begin() + 1, args.end()});
}

// The local phonebook's contacts, or nothing (said why) when their table
// exists but could not be read: cards taken into it then could take an
// index its records hold.
std::optional<LocalPhonebook> LocalContacts(Context& context) {
  LocalPhonebook book = LoadLocalPhonebook(context.Settings().LocalPhoneDir);
  // Two separate failures stop the load: an error of the contacts table itself, and LoadFailed,
  // which is reported with the name of the file concerned. Import saves the book it gets from
  // here, so a partly loaded one must not get through.
  if (book.Contacts.Error() != 0) {
    context.Fail("file", "Tabulku kontaktů nelze číst (chyba " +
                             std::to_string(book.Contacts.Error()) + "): " + book.Contacts.Path());
    return std::nullopt;
  }
  if (book.LoadFailed) {
    context.Fail("file", "Soubor nelze číst: " + book.FileName);
    return std::nullopt;
  }
  return book;
}

// The cards of a vCard file join the local contacts, each under the lowest
// free index; a card left out makes the exit code 1.
int ImportCards(Context& context, const std::string& file) {
  std::string content;
  if (ReadWholeFile(file, content) != 0)
    return context.Fail("file", "Soubor nelze přečíst: " + file);
  std::optional<LocalPhonebook> book = LocalContacts(context);
  if (!book) return kExitFailed;
  const CardImport result = ImportVCards(*book, content);
  // Cards left out for any of the three reasons. A file with three good cards and one without a
  // number gives Taken 3 and skipped 1: the three are saved, and the exit code is still 1.
  const int skipped = result.WithoutName + result.WithoutNumber + result.Full;
  // Nothing taken and nothing left out means no card was found at all. A file whose cards were all
  // left out goes on to the report, which gives the counts.
  if (result.Taken + skipped == 0) {
    return context.Fail("empty", "Soubor " + file + " neobsahuje žádnou vizitku");
  }
  // The user interface writes to the error stream, which keeps standard output for the report or
  // the JSON object alone.
  TerminalUi ui(context.Err());
  // With nothing taken there is nothing to store and the save is skipped. It comes before the
  // report, so the counts are printed only for contacts that were saved.
  if (result.Taken > 0 && !SaveLocalPhonebook(*book, &ui)) return kExitFailed;
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("taken")
        .Value(result.Taken)
        .Key("without_name")
        .Value(result.WithoutName)
        .Key("without_number")
        .Value(result.WithoutNumber)
        .Key("full")
        .Value(result.Full)
        .EndObject()
        .Finish();
  } else {
    context.Out() << U(CardImportReport(result)) << '\n';
  }
  return skipped == 0 ? kExitOk : kExitFailed;
}

// The local contacts as a vCard file: every one, or the one of `index`.
int ExportCards(Context& context, const std::string& file, const std::string& index) {
  // Collects the cards in memory and writes the file once at the end, so an unknown index or an
  // empty list returns before the target file is touched.
  std::optional<LocalPhonebook> book = LocalContacts(context);
  if (!book) return kExitFailed;
  const ContactList& contacts = book->Contacts;
  std::string cards;
  if (!index.empty()) {
    const std::optional<int> wanted = Number(index);
    if (!wanted) return context.Usage("--index má být číslo kontaktu, ne " + index);
    // The index given is the contact's own number, which need not match its place in the list; the
    // lookup turns it into a place, or a negative number when no contact has it.
    const int position = FindContactPosition(contacts, *wanted);
    if (position < 0) return context.Fail("not_found", "Kontakt " + index + " v seznamu není");
    WriteVCard(contacts[static_cast<size_t>(position)], cards, VcardFor::OtherPrograms);
  } else {
    // An empty list is an error here, so no file without cards is produced.
    if (contacts.empty()) return context.Fail("empty", "Místní seznam nemá žádný kontakt");
    for (const Contact& contact : contacts) WriteVCard(contact, cards, VcardFor::OtherPrograms);
  }
  if (!WriteFileAtomically(file, cards))
    return context.Fail("file", U(MessageText(33)) + ": " + file);
  // With --index one card was written; otherwise one for each contact.
  const size_t count = index.empty() ? contacts.size() : 1;
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("file")
        .Value(file)
        .Key("cards")
        .Value(static_cast<int64_t>(count))
        .EndObject()
        .Finish();
  } else {
    context.Out() << "Uloženo vizitek: " << count << " (" << file << ")\n";
  }
  return kExitOk;
}

// Expects args[0] to be import or export, as Cards has checked.
int LocalCards(Context& context, std::vector<std::string>& args) {
  const std::string verb = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  // The option is taken only for export. After import it stays in rest, where ExpectArguments
  // counts it against the single argument allowed.
  const std::string index = verb == "export" ? TakeValue(rest, "--index") : std::string();
  if (const int usage = ExpectArguments(context, rest, {"SOUBOR"})) return usage;
  return verb == "import" ? ImportCards(context, rest[0]) : ExportCards(context, rest[0], index);
}

int Cards(Context& context, std::vector<std::string>& args) {
  // These two work on the local phonebook and branch off before the link is asked for, so they
  // need no phone.
  if (!args.empty() && (args[0] == "import" || args[0] == "export")) {
    return LocalCards(context, args);
  }
  if (args.empty()) return context.Usage("chybí read, import nebo export");
  // A first word beginning with "-" is let through, because in "cards --output FILE read" the
  // option comes first and ReadCommand has yet to take it out.
  if (args[0] != "read" && !args[0].starts_with("-")) {
    return context.Usage("neznámá akce " + args[0] + " (read, import, export)");
  }
  std::string output;
  if (const int usage = ReadCommand(context, args, output)) return usage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  PhoneObjects objects(*link);
  if (!OffersObjects(context, objects, kObjectVcf, "vizitky")) return kExitFailed;
  ContactList contacts;
  if (!ReadDone(context, *link, ReadAllCards(objects, contacts), "Vizitky")) return kExitFailed;
  // With --output the vCard file is written even under --json; the JSON array replaces only what
  // would go to standard output.
  if (context.Options().json && output.empty()) {
    PrintContacts(context, contacts);
    return kExitOk;
  }
  std::string file;
  // The cards are appended one after another to a single text, which Deliver then writes in one
  // go.
  for (const Contact& contact : contacts) WriteVCard(contact, file, VcardFor::OtherPrograms);
  return Deliver(context, output, file);
}

// Takes the same path as "cards read": arguments, link, check of the catalogue, read, then JSON or
// a vCalendar text through Deliver.
int Calendar(Context& context, std::vector<std::string>& args) {
  std::string output;
  if (const int usage = ReadCommand(context, args, output)) return usage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  PhoneObjects objects(*link);
  if (!OffersObjects(context, objects, kObjectVcs, "kalendář")) return kExitFailed;
  std::optional<CalendarList> calendar;
  // The optional is filled by the read, so it may be dereferenced only after ReadDone has accepted
  // the outcome.
  if (!ReadDone(context, *link, ReadAllCalendar(objects, calendar), "Kalendář")) return kExitFailed;
  if (context.Options().json && output.empty()) {
    PrintCalendar(context, *calendar);
    return kExitOk;
  }
  std::string file;
  // The indices are copied out first because WriteVCalendar is given the whole list along with the
  // index of one entry; this way no iterator into the list is held across those calls.
  std::vector<int> indices;
  for (const CalendarEntry& entry : *calendar) indices.push_back(entry.Index);
  for (int index : indices) WriteVCalendar(index, file, *calendar, VcardFor::OtherPrograms);
  return Deliver(context, output, file);
}

}  // namespace

// Cuts a file into blocks that the vCard and vCalendar readers take one at a time. A block runs
// from a BEGIN: line to the next END: line, both included; text between blocks is dropped.
std::vector<std::string> VobjectBlocks(const std::string& content) {
  std::vector<std::string> blocks;
  LineSource source{content};
  std::string block;
  bool inside = false;
  while (!source.End) {
    const size_t start = source.Position;
    Text line = ReadVcardLine(source);
    // Six characters are enough to recognise both marks, "BEGIN:" and "END:", and upper case makes
    // "begin:vcard" count too. A line shorter than six characters is simply taken whole.
    const Text head = UpperCaseAscii(Trim(line.substr(0, 6)));
    // A BEGIN: inside an open block is ordinary content, but the first END: closes the block
    // whatever it names. For BEGIN:VCALENDAR, BEGIN:VEVENT, END:VEVENT, BEGIN:VEVENT, END:VEVENT,
    // END:VCALENDAR the result is two blocks: the first starts at VCALENDAR, the second at its own
    // VEVENT, and the last line is dropped.
    if (head.starts_with("BEGIN:") && !inside) {
      inside = true;
      block.clear();
    }
    // Copies the raw stretch of the file that the reader moved over, not the line it returned, so
    // line ends and encoding reach the block's own parser as they were.
    if (inside) block.append(content, start, source.Position - start);
    if (inside && head.starts_with("END:")) {
      blocks.push_back(block);
      inside = false;
    }
  }
  // A block still open at the end of the file is kept, so a last record without its END: line is
  // handed on as well.
  if (inside) blocks.push_back(block);
  return blocks;
}

namespace {

// On kExitOk the content is filled and args[1] is the file's path, which both show commands use in
// their later error message.
int ReadInput(Context& context, std::vector<std::string>& args, std::string& content) {
  if (args.empty()) return context.Usage("chybí show");
  if (args[0] != "show") return context.Usage("neznámá akce " + args[0] + " (show)");
  if (const int usage = ExpectArguments(context, {args.begin() + 1, args.end()}, {"SOUBOR"})) {
    return usage;
  }
  if (ReadWholeFile(args[1], content) == 0) return kExitOk;
  return context.Fail("file", "Soubor nelze přečíst: " + args[1]);
}

// One shown record's field: its JSON key, its name in the text listing and
// its value.
struct Field {
  // Key and name are only pointed at, not copied. The tables below fill them with string literals,
  // which outlive the records.
  const char* key;
  const char* name;
  Text value;
  PhoneText phone = {};  // the value beyond the code page, when it was
};

// JSON members, or a "name: value" line for each field that is not empty.
void PrintFields(Context& context, JsonWriter& json, std::span<const Field> fields) {
  for (const Field& field : fields) {
    if (context.Options().json)
      json.Key(field.key).Value(Utf8ForDisplay(field.value, field.phone));
    else if (!field.value.empty())
      context.Out() << field.name << ": " << Utf8ForDisplay(field.value, field.phone) << '\n';
  }
}

}  // namespace

namespace {

// Contacts in the order given (a file's order, or the phone's list).
template <typename Contacts>
void PrintContacts(Context& context, const Contacts& contacts) {
  struct Member {
    const char* key;
    const char* name;
    // Pointers to members let one table describe the fields for every contact. The second one
    // stays null where a contact keeps no separate phone text for the field.
    Text Contact::*field;
    PhoneText Contact::*phone = nullptr;
  };
  // The order here is the order of output. The JSON keys are also listed in the help text of
  // kVcard, so a key added or renamed here has to change there as well.
  static const Member kMembers[] = {{"display_name", "FN", &Contact::DisplayName,
                                     &Contact::PhoneDisplayName},
                                    {"name", "N", &Contact::Name, &Contact::PhoneName},
                                    {"address", "ADR", &Contact::Address},
                                    {"company", "ORG", &Contact::Company},
                                    {"tel_home", "TEL;HOME", &Contact::TelHome},
                                    {"tel_work", "TEL;WORK", &Contact::TelWork},
                                    {"tel_cell", "TEL;CELL", &Contact::TelCell},
                                    {"tel_fax", "TEL;FAX", &Contact::TelFax},
                                    {"email", "EMAIL", &Contact::Email},
                                    {"url", "URL", &Contact::Url},
                                    {"birthday", "BDAY", &Contact::Birthday},
                                    {"categories", "CATEGORIES", &Contact::Category},
                                    {"rev", "REV", &Contact::Rev}};
  // Made in both modes because PrintFields takes it, but its methods are called only under --json.
  JsonWriter json(context.Out());
  if (context.Options().json) json.BeginArray();
  int count = 0;
  for (const Contact& contact : contacts) {
    // The text listing numbers the contacts 1, 2, 3 as they come, while JSON gives each contact's
    // own Index. For contacts read from the phone the two can differ.
    ++count;
    if (context.Options().json)
      json.BeginObject().Key("index").Value(static_cast<int>(contact.Index));
    else
      context.Out() << "--- " << count << '\n';
    std::vector<Field> values;
    for (const Member& m : kMembers)
      values.push_back({m.key, m.name, contact.*(m.field), m.phone ? contact.*(m.phone) : PhoneText()});
    PrintFields(context, json, values);
    if (context.Options().json) json.EndObject();
  }
  if (context.Options().json) json.EndArray().Finish();
}

void PrintCalendar(Context& context, const CalendarList& list) {
  JsonWriter json(context.Out());
  if (context.Options().json) json.BeginArray();
  for (const CalendarEntry& e : list) {
    Text weekdays;
    // Relies on the weekday values being consecutive from Monday to Sunday. The names are joined
    // by single spaces: an entry for Monday and Friday gives those two names with one space
    // between, and one with no weekday gives an empty text, which the listing leaves out.
    for (int day = kValueMonday; day <= kValueSunday; ++day)
      if (e.HasWeekday(day)) weekdays += (weekdays.empty() ? "" : " ") + CalendarValueText(day);
    const Field fields[] = {{"kind", "kind", CalendarKindName(e.Kind)},
                            {"category", "category", CategoryName(e.Category)},
                            {"start", "start", e.Start},
                            {"end", "end", e.End},
                            {"repetition", "repetition", RepetitionName(e.Repetition)},
                            {"weekdays", "weekdays", weekdays},
                            {"status", "status", CalendarValueText(e.Status)},
                            {"description", "description", e.Description}};
    // The alarm is written apart from the other fields because Field holds text and this is a
    // yes/no value: a boolean in JSON, "ano" or "ne" in the listing. The heading shows the entry's
    // own Index, unlike the running count for contacts.
    if (context.Options().json)
      json.BeginObject().Key("index").Value(static_cast<int>(e.Index)).Key("alarm").Value(e.Alarm);
    else
      context.Out() << "--- " << e.Index << '\n' << "alarm: " << (e.Alarm ? "ano" : "ne") << '\n';
    PrintFields(context, json, fields);
    if (context.Options().json) json.EndObject();
  }
  if (context.Options().json) json.EndArray().Finish();
}

int VcardShow(Context& context, std::vector<std::string>& args) {
  std::string content;
  if (int result = ReadInput(context, args, content); result != kExitOk) return result;
  std::vector<Contact> contacts;
  for (const std::string& block : VobjectBlocks(content)) {
    // The number is one more than the contacts accepted so far, so a refused block leaves no gap:
    // if the second of three is refused, the third gets index 2.
    auto contact = ContactFromVCard(ReadVCard(block), static_cast<int>(contacts.size()) + 1);
    if (contact) contacts.push_back(*contact);
  }
  if (contacts.empty())
    return context.Fail("empty", "Soubor " + args[1] + " neobsahuje žádnou vizitku");
  PrintContacts(context, contacts);
  return kExitOk;
}

int VcalShow(Context& context, std::vector<std::string>& args) {
  std::string content;
  if (int result = ReadInput(context, args, content); result != kExitOk) return result;
  CalendarList list;
  int index = 0;
  // The index moves on only when an entry was accepted, so a refused block's number goes to the
  // next one, and a final 0 means that no entry was taken.
  for (const std::string& block : VobjectBlocks(content))
    if (CalendarEntryFromVCal(list, index + 1, ReadVCalendar(block, list))) ++index;
  if (index == 0) return context.Fail("empty", "Soubor " + args[1] + " neobsahuje žádný záznam");
  PrintCalendar(context, list);
  return kExitOk;
}

// The handlers are in an unnamed namespace, so the pointer in these records is the way they are
// reached from outside. Each record holds the command's name, its usage lines, a short summary,
// the handler and the detailed help.
const Registration kNetworks{{"networks", "networks [--available]",
                              "známé sítě a preferovaní operátoři (a dostupné sítě)", Networks,
                              "--available  hledá i dostupné sítě (trvá podle nastavení "
                              "AvailNetsTimeOut)\n"
                              "--json       {available, preferred, known}: pole {status, code, "
                              "name, country}"}};
const Registration kOperators{{"operators", "operators set POZICE KÓD\noperators clear POZICE",
                               "změní seznam preferovaných operátorů v telefonu", Operators,
                               "POZICE  místo v seznamu, od 1\n"
                               "KÓD     číslo sítě, 5 nebo 6 číslic (např. 23003)"}};
// The four kind codes stand here, in the error message of Object and in the lists that ObjectList
// walks; a new kind has to be added in all of these places.
const Registration kObject{{"object",
                            "object list\nobject get|put bmp|mid|vcs|vcf POZICE SOUBOR\n"
                            "object delete bmp|mid|vcs|vcf POZICE",
                            "objekty v telefonu: loga, melodie, kalendář, vizitky", Object,
                            "DRUH    bmp (logo), mid (melodie), vcs (kalendář), vcf (vizitka)\n"
                            "POZICE  číslo pozice (object list vypíše rozsahy)\n"
                            "SOUBOR  get: kam uložit; put: co poslat (mid jen MIDI, bmp jen "
                            "bitmapa, kterou telefon zobrazí)\n"
                            "--json  list: pole {type, low, high}"}};
// The JSON keys named in the help repeat those written by ImportCards and ExportCards and have to
// change along with them.
const Registration kCards{
    {"cards",
     "cards read [--output SOUBOR]\ncards import SOUBOR\ncards export SOUBOR [--index ČÍSLO]",
     "vizitky: z telefonu, do místních kontaktů a z nich (vCard)", Cards,
     "--output SOUBOR  read: zapíše soubor vCard místo výpisu\n"
     "SOUBOR           import: vizitky k přidání (každá dostane nejnižší volné číslo, vynechaná "
     "vrátí 1);\n"
     "                 export: kam zapsat místní kontakty\n"
     "--index ČÍSLO    export: jen kontakt s tímto číslem\n"
     "--json           read: pole vizitek (klíče jako vcard show); import: {taken, "
     "without_name,\n"
     "                 without_number, full}; export: {file, cards}"}};
const Registration kCalendar{{"calendar", "calendar read [--output SOUBOR]",
                              "kalendář telefonu jako soubor vCalendar", Calendar,
                              "--output SOUBOR  zapíše soubor vCalendar místo výpisu\n"
                              "--json           pole záznamů (klíče jako vcal show)"}};
const Registration kVcard{{"vcard", "vcard show SOUBOR",
                           "záznamy souboru vCard tak, jak je program převezme", VcardShow,
                           "SOUBOR  soubor vCard 2.1, 3.0 nebo 4.0\n"
                           "--json  pole {index, display_name, name, address, company, tel_home, "
                           "tel_work, tel_cell, tel_fax, email, url, birthday, categories, rev}"}};
// The key list follows PrintCalendar: index and alarm come first, written by hand, then the fields
// in the order of its table. "calendar read" prints through the same function and refers to this
// list.
const Registration kVcal{{"vcal", "vcal show SOUBOR",
                          "záznamy souboru vCalendar tak, jak je program převezme", VcalShow,
                          "SOUBOR  soubor vCalendar\n"
                          "--json  pole {index, alarm, kind, category, start, end, repetition, "
                          "weekdays, status, description}"}};

}  // namespace
}  // namespace kavlor::cli
