// kavlor networks | operators | object | cards | calendar | vcard | vcal:
// networks and preferred operators, the phone's object slots, its business
// cards and calendar, and vCard/vCalendar files read as an import reads them.
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/networks.h"
#include "services/objects.h"
#include "storage/atomic_file.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "storage/vcalendar.h"
#include "storage/vcard.h"
#include "texts/message_texts.h"
#include "texts/national_tables.h"

namespace kavlor::cli {
namespace {

std::string U(const Text& text) {
  return Cp1250ToUtf8(text);
}

std::optional<int> Number(const std::string& text) {
  return TextToInt(text);
}

// --- networks and operators ---

void PrintNetworkList(Context& context, const char* title, const NetworkList& list) {
  context.Out() << title << ":\n";
  for (const NetworkEntry& n : list)
    context.Out() << "  " << n.Status << "  " << n.Code << "  " << U(n.Name) << "  ("
                  << U(CountryName(n.Code)) << ")\n";
}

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
  const bool available = TakeFlag(args, "--available");
  if (!args.empty()) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  NetworkLists lists;
  ReadKnownNetworks(*link, lists);
  ReadPreferredOperators(*link, lists);
  if (available) ReadAvailableNetworks(*link, lists, context.Settings().AvailNetsTimeOut);
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject();
    if (lists.Available) JsonNetworkList(json, "available", *lists.Available);
    if (lists.Preferred) JsonNetworkList(json, "preferred", *lists.Preferred);
    if (lists.Known) JsonNetworkList(json, "known", *lists.Known);
    json.EndObject().Finish();
  } else {
    if (lists.Available) PrintNetworkList(context, U(MessageText(28)).c_str(), *lists.Available);
    if (lists.Preferred) PrintNetworkList(context, U(MessageText(29)).c_str(), *lists.Preferred);
    if (lists.Known) PrintNetworkList(context, U(MessageText(30)).c_str(), *lists.Known);
  }
  return link->LastOk || lists.Known ? kExitOk : kExitFailed;
}

int Operators(Context& context, std::vector<std::string>& args) {
  const bool set = args.size() == 3 && args[0] == "set";
  const bool clear = args.size() == 2 && args[0] == "clear";
  if (!set && !clear) return kExitUsage;
  auto position = Number(args[1]);
  if (!position || *position < 1) return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  NetworkLists lists;
  ReadKnownNetworks(*link, lists);
  ReadPreferredOperators(*link, lists);
  if (!lists.Preferred) {
    context.Err() << "Telefon nemá seznam preferovaných operátorů\n";
    return kExitFailed;
  }
  NetworkList& preferred = *lists.Preferred;
  const bool occupied = FindPreferred(preferred, *position) != nullptr;
  if (set) {
    // The command names the position: an entry there is replaced.
    PreferredOutcome outcome = ApplyPreferredOperator(
        preferred, lists.Known ? &*lists.Known : nullptr, Utf8ToCp1250(args[2]), args[1],
        occupied ? std::optional<int>(*position) : std::nullopt, true);
    if (outcome == PreferredOutcome::Refused) {
      context.Err() << U(MessageText(37)) << ": " << U(MessageText(38)) << '\n';
      return kExitFailed;
    }
    if (outcome != PreferredOutcome::Applied) return kExitUsage;
  } else if (occupied) {
    for (size_t i = 0; i < preferred.size(); ++i)
      if (preferred[i].Status == *position) preferred.Remove(i);
  }
  WritePreferredOperators(*link, lists);
  return link->LastOk ? kExitOk : kExitFailed;
}

// --- objects ---

int ObjectList(Context& context, PhoneObjects& objects) {
  objects.QueryObjectTypes();
  const ObjectCatalogue& c = objects.Catalogue;
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginArray();
    for (int type : {kObjectBmp, kObjectMid, kObjectVcs, kObjectVcf}) {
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
  return c.Types != 0 ? kExitOk : kExitFailed;
}

int Object(Context& context, std::vector<std::string>& args) {
  if (args.empty()) return kExitUsage;
  const std::string action = args[0];
  const bool hasSlot = action == "get" || action == "put" || action == "delete";
  if (action == "list" ? args.size() != 1
                       : !hasSlot || args.size() != (action == "delete" ? 3u : 4u))
    return kExitUsage;
  int type = -1;
  std::optional<int> slot;
  if (hasSlot) {
    type = ObjectTypeOfCode(args[1]);
    slot = Number(args[2]);
    if (type < 0 || !slot || *slot < 0 || *slot > INT16_MAX) return kExitUsage;
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  if (!link->ExtensionsAvailable) {
    context.Err() << "Telefon nemá úložiště objektů\n";
    return kExitFailed;
  }
  PhoneObjects objects(*link);
  if (action == "list") return ObjectList(context, objects);
  if (action == "get") {
    std::string data;
    const int count = objects.ReadObject(type, *slot, data, kObjectCapacity);
    if (count <= 0) {
      context.Err() << (count == 0 ? "Pozice je prázdná\n" : "Objekt nelze přečíst celý\n");
      return kExitFailed;
    }
    if (!WriteFileAtomically(args[3], data)) {
      context.Err() << U(MessageText(33)) << ": " << args[3] << '\n';
      return kExitFailed;
    }
    return kExitOk;
  }
  if (action == "put") {
    std::string data;
    if (ReadWholeFile(args[3], data) != 0 || data.empty() || data.size() > kObjectCapacity) {
      context.Err() << "Soubor nelze přečíst nebo je prázdný či příliš velký: " << args[3] << '\n';
      return kExitFailed;
    }
    return objects.WriteObject(type, *slot, data) == data.size() ? kExitOk : kExitFailed;
  }
  objects.WriteObject(type, *slot, {});
  return link->LastOk ? kExitOk : kExitFailed;
}

// --- cards and calendar ---

// Writes the file, or the text to standard output (in UTF-8).
int Deliver(Context& context, const std::string& output, const std::string& bytes) {
  if (output.empty()) {
    context.Out() << U(bytes);
    return kExitOk;
  }
  if (WriteFileAtomically(output, bytes)) return kExitOk;
  context.Err() << U(MessageText(33)) << ": " << output << '\n';
  return kExitFailed;
}

int Cards(Context& context, std::vector<std::string>& args) {
  const std::string output = TakeValue(args, "--output");
  if (args.size() != 1 || args[0] != "read") return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  PhoneObjects objects(*link);
  ContactList contacts;
  ReadAllCards(objects, contacts);
  std::string file;
  for (const Contact& contact : contacts) WriteVCard(contact, file);
  return Deliver(context, output, file);
}

int Calendar(Context& context, std::vector<std::string>& args) {
  const std::string output = TakeValue(args, "--output");
  if (args.size() != 1 || args[0] != "read") return kExitUsage;
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;
  PhoneObjects objects(*link);
  std::optional<CalendarList> calendar;
  ReadAllCalendar(objects, calendar);
  std::string file;
  std::vector<int> indices;
  for (const CalendarEntry& entry : *calendar) indices.push_back(entry.Index);
  for (int index : indices) WriteVCalendar(index, file, *calendar);
  return Deliver(context, output, file);
}

// The blocks of a file from a "BEGIN:" line to the next "END:" line, as an
// import takes them.
std::vector<std::string> Blocks(const std::string& content) {
  std::vector<std::string> blocks;
  LineSource source{content};
  std::string block;
  bool inside = false;
  while (!source.End) {
    const size_t start = source.Position;
    Text line = ReadVcardLine(source);
    const Text head = UpperCaseAscii(Trim(line.substr(0, 6)));
    if (head.starts_with("BEGIN:") && !inside) {
      inside = true;
      block.clear();
    }
    if (inside) block.append(content, start, source.Position - start);
    if (inside && head.starts_with("END:")) {
      blocks.push_back(block);
      inside = false;
    }
  }
  if (inside) blocks.push_back(block);
  return blocks;
}

int ReadInput(Context& context, const std::vector<std::string>& args, std::string& content) {
  if (args.size() != 2 || args[0] != "show") return kExitUsage;
  if (ReadWholeFile(args[1], content) == 0) return kExitOk;
  context.Err() << "Soubor nelze přečíst: " << args[1] << '\n';
  return kExitFailed;
}

// One shown record's fields: JSON members, or a "name: value" line for each
// field that is not empty.
using Field = std::pair<const char*, Text>;
void PrintFields(Context& context, JsonWriter& json, std::span<const Field> fields) {
  for (const auto& [name, value] : fields) {
    if (context.Options().json)
      json.Key(name).Value(U(value));
    else if (!value.empty())
      context.Out() << name << ": " << U(value) << '\n';
  }
}

int VcardShow(Context& context, std::vector<std::string>& args) {
  std::string content;
  if (int result = ReadInput(context, args, content); result != kExitOk) return result;
  const std::pair<const char*, Text Contact::*> fields[] = {
      {"FN", &Contact::DisplayName},   {"N", &Contact::Name},
      {"ADR", &Contact::Address},      {"ORG", &Contact::Company},
      {"TEL;HOME", &Contact::TelHome}, {"TEL;WORK", &Contact::TelWork},
      {"TEL;CELL", &Contact::TelCell}, {"TEL;FAX", &Contact::TelFax},
      {"EMAIL", &Contact::Email},      {"URL", &Contact::Url},
      {"BDAY", &Contact::Birthday},    {"CATEGORIES", &Contact::Category},
      {"REV", &Contact::Rev}};
  JsonWriter json(context.Out());
  if (context.Options().json) json.BeginArray();
  int count = 0;
  for (const std::string& block : Blocks(content)) {
    auto contact = ContactFromVCard(ReadVCard(block), count + 1);
    if (!contact) continue;
    ++count;
    if (context.Options().json)
      json.BeginObject();
    else
      context.Out() << "--- " << count << '\n';
    std::vector<Field> values;
    for (const auto& [name, field] : fields) values.emplace_back(name, (*contact).*field);
    PrintFields(context, json, values);
    if (context.Options().json) json.EndObject();
  }
  if (context.Options().json) json.EndArray().Finish();
  return kExitOk;
}

int VcalShow(Context& context, std::vector<std::string>& args) {
  std::string content;
  if (int result = ReadInput(context, args, content); result != kExitOk) return result;
  CalendarList list;
  int index = 0;
  for (const std::string& block : Blocks(content))
    if (CalendarEntryFromVCal(list, index + 1, ReadVCalendar(block, list))) ++index;
  JsonWriter json(context.Out());
  if (context.Options().json) json.BeginArray();
  for (const CalendarEntry& e : list) {
    Text weekdays;
    for (int day = kValueMonday; day <= kValueSunday; ++day)
      if (e.HasWeekday(day)) weekdays += (weekdays.empty() ? "" : " ") + CalendarValueText(day);
    const Field fields[] = {{"kind", CalendarKindName(e.Kind)},
                            {"category", CategoryName(e.Category)},
                            {"start", e.Start},
                            {"end", e.End},
                            {"repetition", RepetitionName(e.Repetition)},
                            {"weekdays", weekdays},
                            {"alarm", e.Alarm ? "ano" : "ne"},
                            {"status", CalendarValueText(e.Status)},
                            {"description", e.Description}};
    if (context.Options().json)
      json.BeginObject().Key("index").Value(static_cast<int>(e.Index));
    else
      context.Out() << "--- " << e.Index << '\n';
    PrintFields(context, json, fields);
    if (context.Options().json) json.EndObject();
  }
  if (context.Options().json) json.EndArray().Finish();
  return kExitOk;
}

const Registration kNetworks{{"networks", "networks [--available] [--json]",
                              "známé sítě a preferovaní operátoři (a dostupné sítě)", Networks}};
const Registration kOperators{{"operators", "operators set POZICE KÓD | operators clear POZICE",
                               "změní seznam preferovaných operátorů v telefonu", Operators}};
const Registration kObject{{"object",
                            "object list\nobject get|put bmp|mid|vcs|vcf POZICE SOUBOR\nobject "
                            "delete bmp|mid|vcs|vcf POZICE",
                            "objekty v telefonu: loga, melodie, kalendář, vizitky", Object}};
const Registration kCards{
    {"cards", "cards read [--output SOUBOR]", "vizitky telefonu jako soubor vCard", Cards}};
const Registration kCalendar{{"calendar", "calendar read [--output SOUBOR]",
                              "kalendář telefonu jako soubor vCalendar", Calendar}};
const Registration kVcard{{"vcard", "vcard show SOUBOR [--json]",
                           "záznamy souboru vCard tak, jak je program převezme", VcardShow}};
const Registration kVcal{{"vcal", "vcal show SOUBOR [--json]",
                          "záznamy souboru vCalendar tak, jak je program převezme", VcalShow}};

}  // namespace
}  // namespace kavlor::cli
