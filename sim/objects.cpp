// The object store of the simulated phone: logos, melodies, cards, calendar
// (AT^SBNR, AT^SBNW). An object travels as upper-case hexadecimal text in
// parts: AT^SBNR="bmp",2 answers ^SBNR: "bmp",2,<part>,<parts> and a data
// line per part; AT^SBNW="bmp",2,<part>,<parts> prompts "> " for each part's
// data, AT^SBNW="bmp",2,0 empties the slot.
#include "sim/objects.h"

#include <algorithm>
#include <memory>

#include "sim/phone.h"

namespace phonesim {

namespace {

// Changes the ASCII letters only and does not depend on the locale. Type codes from commands and
// saved lines pass through it, so "BMP" and "bmp" name the same store.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Appends the lowest byte first, as bitmap files need it: 230 in four bytes becomes E6 00 00 00.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Appends the highest byte first, as MIDI files need it: 96 in two bytes becomes 00 60.
void PutBigEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The types and their slot ranges as AT^SBNR=? and AT^SBNW=? list them:
// ("bmp",(0-3)),("mid",(0-9)),...
std::string TypeRanges(const std::vector<ObjectSlots>& types) {
  std::string list;
  for (const ObjectSlots& slots : types) {
    if (!list.empty()) list += ",";
    list += "(\"" + slots.Code + "\",(" + std::to_string(slots.Low) + "-" +
            std::to_string(slots.High) + "))";
  }
  return list;
}

// The order of the cards decides their slots. In the literals a letter that is also a hexadecimal
// digit is written as an escape when it follows one, as in \x9D\x61: a plain "a" there would be
// read as part of the escape before it.
std::vector<std::string> CzechCards() {
  // Code page 1250 bytes, as the phone keeps them; one card in the
  // quoted-printable UTF-8 form newer firmware sends.
  return {
      "BEGIN:VCARD\r\nVERSION:2.1\r\nREV:20021015T090000\r\nN:Nov\xE1k;Jan\r\n"
      "TEL;CELL:+420601000001\r\nTEL;HOME:+420541000001\r\nEMAIL;INTERNET:jan.novak@example.cz\r\n"
      "BDAY:19700315\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nVERSION:2.1\r\nREV:20021016T101500\r\nCATEGORIES:VIP\r\n"
      "N:\x8A\x9D\x61stn\xFD;Ji\xF8\xED\r\nADR:;;Hlavn\xED 12;Brno;;60200;\xC8\x65sk\xE1 "
      "republika\r\n"
      "ORG:\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 s.r.o.\r\nTEL;WORK:+420541000002\r\n"
      "TEL;CELL:+420602000002\r\nTEL;FAX:+420541000003\r\nURL:http://example.cz/\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nVERSION:2.1\r\nREV:20021020T180000\r\n"
      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Dvo=C5=99=C3=A1kov=C3=A1;Lenka\r\n"
      "TEL;CELL;PREF:+420 (0)603 000 003\r\nEND:VCARD\r\n",
  };
}

std::vector<std::string> CzechCalendar() {
  // Wraps the given lines in a calendar of one entry. The lines must end in CR LF themselves,
  // because END: is put straight after them.
  auto entry = [](std::string_view kind, std::string_view lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:" + std::string(kind) + "\r\n" +
           std::string(lines) + "END:" + std::string(kind) + "\r\nEND:VCALENDAR\r\n";
  };
  return {
      entry("VEVENT",
            "CATEGORIES:MEETING\r\nDALARM:20021015T090000\r\nAALARM:20021015T090000\r\n"
            "DTSTART:20021015T090000\r\nDTEND:20021015T100000\r\nDESCRIPTION:Porada v Brn\xEC\r\n"),
      entry("VEVENT",
            "CATEGORIES:MISCELLANEOUS\r\nDTSTART:20021014T073000\r\nRRULE:W1 MO WE FR\r\n"
            "DESCRIPTION:Plav\xE1n\xED\r\n"),
      entry("VEVENT",
            "CATEGORIES:MISCELLANEOUS\r\nDTSTART:20021020T120000\r\nRRULE:MD1 20\r\n"
            "DESCRIPTION:Zaplatit n\xE1jem\r\n"),
      entry("VEVENT",
            "CATEGORIES:ANNIVERSARY\r\nDALARM:20021105T080000\r\nAALARM:20021105T080000\r\n"
            "DTSTART:20021105T080000\r\nRRULE:YD1\r\nDESCRIPTION:Narozeniny Jany\r\n"),
      entry("VEVENT",
            "CATEGORIES:PHONE CALL\r\nDTSTART:20021016T140000\r\nDESCRIPTION:+420601000001\r\n"),
      entry("VTODO",
            "CATEGORIES:MISCELLANEOUS\r\nSTATUS:NEEDS ACTION\r\nDTSTART:20021018T170000\r\n"
            "DESCRIPTION:Koupit vstupenky\r\n"),
  };
}

}  // namespace

// The first row sets the width. Shorter rows are filled with white on the right and longer ones
// are cut. For 72 by 14 pixels the file takes 62 bytes of headers and palette and 14 rows of 12
// bytes, 230 in all.
std::string MonochromeBitmap(const std::vector<std::string>& rows) {
  const uint32_t height = static_cast<uint32_t>(rows.size());
  const uint32_t width = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
  // Bitmap rows are padded to a multiple of four bytes. For 72 pixels, (72 + 31) / 32 is 3, so a
  // row takes 12 bytes although 9 would hold its bits.
  const uint32_t stride = (width + 31) / 32 * 4;
  // The pixels start after the file header of 14 bytes, the information header of 40 and two
  // palette entries of 4 bytes each, at byte 62.
  const uint32_t offset = 14 + 40 + 8;
  std::string bmp = "BM";
  PutLittleEndian(bmp, offset + stride * height, 4);
  PutLittleEndian(bmp, 0, 4);
  PutLittleEndian(bmp, offset, 4);
  PutLittleEndian(bmp, 40, 4);  // BITMAPINFOHEADER
  PutLittleEndian(bmp, width, 4);
  // A positive height tells readers that the bottom row comes first, which the loop over the rows
  // below must match.
  PutLittleEndian(bmp, height, 4);
  PutLittleEndian(bmp, 1, 2);  // planes
  PutLittleEndian(bmp, 1, 2);  // bits per pixel
  PutLittleEndian(bmp, 0, 4);  // no compression
  PutLittleEndian(bmp, stride * height, 4);
  PutLittleEndian(bmp, 2835, 4);
  PutLittleEndian(bmp, 2835, 4);
  PutLittleEndian(bmp, 2, 4);
  PutLittleEndian(bmp, 2, 4);
  // The length is given because the palette holds zero bytes, at the first of which a plain
  // literal would end.
  bmp += std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8);  // 0 white, 1 black
  // The index is tested before it is decremented, so an unsigned y runs from height - 1 down to 0
  // and the loop still ends. With no rows the body does not run.
  for (uint32_t y = height; y-- > 0;) {                       // bottom-up
    std::string row(stride, '\0');
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1. The second
    // bound keeps a short row from being read past its end.
    for (uint32_t x = 0; x < width && x < rows[y].size(); ++x)
      if (rows[y][x] == '#') row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    bmp += row;
  }
  return bmp;
}

// Builds the track first and the headers afterwards, because the track header needs the finished
// length. Each note becomes a note-on and a note-off event, while rests only lengthen the wait
// before the next event.
std::string SimpleMidiFile(const std::vector<int>& notes, int ticks, int program) {
  std::string track;
  auto delta = [&](uint32_t value) {  // variable-length quantity
    // Seven bits go into each byte, and all bytes but the last have the top bit set. The low group
    // is made first and higher groups are put in front: 200 gives 81 48.
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0)
      bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    track += bytes;
  };
  track += std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7);  // tempo 500000 us a quarter
  // Both this string and the one before start with a zero byte, the wait before the event, so
  // their lengths are given. The mask keeps the program a valid data byte below 128.
  track += std::string("\x00\xC0", 2) + static_cast<char>(program & 0x7F);
  uint32_t rest = 0;
  for (int note : notes) {
    if (note <= 0) {
      // Rests add up until a note follows, so two rests of 48 ticks become one wait of 96.
      rest += static_cast<uint32_t>(ticks);
      continue;
    }
    // Waits are counted from the event before, here the end of the last note. It is 0 unless rests
    // came between, so notes follow each other without a gap.
    delta(rest);
    track += std::string("\x90", 1) + static_cast<char>(note & 0x7F) + '\x64';
    delta(static_cast<uint32_t>(ticks));
    track += std::string("\x80", 1) + static_cast<char>(note & 0x7F) + '\x40';
    rest = 0;
  }
  // Rests after the last note go before the end-of-track event, which keeps them part of the
  // track's length.
  delta(rest);
  track += std::string("\xFF\x2F\x00", 3);
  std::string file = "MThd";
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);   // format 0
  PutBigEndian(file, 1, 2);   // one track
  PutBigEndian(file, 96, 2);  // ticks a quarter note
  file += "MTrk";
  PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  return file + track;
}

// Returns a pointer into Types, or null for an unknown code. Assigning Types anew, as SeedState()
// and Load() do, makes earlier results invalid.
ObjectSlots* ObjectsArea::Find(std::string_view code) {
  const std::string lower = Lower(code);
  for (ObjectSlots& slots : Types)
    if (slots.Code == lower) return &slots;
  return nullptr;
}

void ObjectsArea::Register(CommandTable& commands) {
  commands.Add("^SBNR", CommandForm::kTest, [this](Exchange& x) {
    // A test's answer is sent as it stands, without the command name being put in front, so it
    // must hold the whole line.
    if (!TestAnswer.empty()) {
      x.Line(TestAnswer);
      return Final::Ok();
    }
    x.Line("^SBNR: " + TypeRanges(Types));
    return Final::Ok();
  });
  commands.Add("^SBNR", CommandForm::kSet, [this](Exchange& x) {
    Params p = x.Parameters();
    // Null stands for malformed parameters as well as for an unknown type, so one check below
    // covers both.
    ObjectSlots* slots = p.Valid() ? Find(p.Text(0)) : nullptr;
    auto slot = p.Number(1);
    if (slots == nullptr || !slot) return Final::Cme(kCmeOperationNotSupported);
    if (*slot < slots->Low || *slot > slots->High) return Final::Cme(kCmeInvalidIndex);
    const std::string head = "^SBNR: \"" + slots->Code + "\"," + std::to_string(*slot) + ",";
    auto found = slots->Objects.find(static_cast<int>(*slot));
    // An empty slot is answered either by an error or by part 0 of 0, as the NotFoundForEmpty
    // switch says, since real clients must cope with both.
    if (found == slots->Objects.end()) {
      if (x.GetPhone().GetSwitches().NotFoundForEmpty) return Final::Cme(kCmeNotFound);
      x.Line(head + "0,0");
      return Final::Ok();
    }
    const std::string& data = found->second;
    // The division rounds up: 400 bytes make three parts of 176, 176 and 48. At least one part is
    // sent, so a stored object of no bytes answers 1,1 and differs from an empty slot.
    const size_t parts = std::max<size_t>(1, (data.size() + kReadPartBytes - 1) / kReadPartBytes);
    for (size_t part = 0; part < parts; ++part) {
      x.Line(head + std::to_string(part + 1) + "," + std::to_string(parts));
      x.Line(ToHex(std::string_view(data).substr(part * kReadPartBytes, kReadPartBytes)));
    }
    return Final::Ok();
  });
  commands.Add("^SBNW", CommandForm::kTest, [this](Exchange& x) {
    x.Line("^SBNW: " + TypeRanges(Types));
    return Final::Ok();
  });
  commands.Add("^SBNW", CommandForm::kSet, [this](Exchange& x) {
    Params p = x.Parameters();
    ObjectSlots* slots = p.Valid() ? Find(p.Text(0)) : nullptr;
    auto slot = p.Number(1);
    auto part = p.Number(2);
    if (slots == nullptr || !slot || !part) return Final::Cme(kCmeOperationNotSupported);
    if (*slot < slots->Low || *slot > slots->High) return Final::Cme(kCmeInvalidIndex);
    const int index = static_cast<int>(*slot);
    // Emptying a slot also drops an unfinished write, even one to another slot. Its next part is
    // then refused and the client has to start again at part 1.
    if (*part == 0) {
      slots->Objects.erase(index);
      pending_ = {};
      return Final::Ok();
    }
    auto parts = p.Number(3);
    // The upper limit comes before the number is narrowed to int. A part number beyond the
    // announced count is refused here too.
    if (!parts || *parts < *part || *parts > 1000) return Final::Cme(kCmeOperationNotAllowed);
    if (*part == 1) {
      // The phone does not overwrite a card: the client deletes it first.
      if (slots->Code == "vcf" && slots->Objects.contains(index))
        return Final::Cme(kCmeOperationNotAllowed);
      // Part 1 starts afresh and silently replaces a write that was left unfinished.
      pending_ = {slots->Code, index, static_cast<int>(*parts), 1, {}};
    } else if (pending_.Code != slots->Code || pending_.Slot != index || pending_.Parts != *parts ||
               pending_.NextPart != *part) {
      // The parts must come in order, for the same type, slot and count. Anything else drops what
      // has arrived, so the write cannot go on from the middle.
      pending_ = {};
      return Final::Cme(kCmeOperationNotAllowed);
    }
    // The handler runs later, when the data has been ended by Ctrl-Z. It keeps a pointer into
    // Types, which must not be replaced in between. After Escape it does not run and NextPart
    // stays, so the same part may be sent again.
    return x.AwaitData(
        [this, slots, index, last = *part == *parts](Exchange&, std::string_view data) {
          // Line breaks within the hexadecimal text are dropped before decoding, as FromHex() gets
          // the digits only.
          std::string hex;
          for (char c : data)
            if (c != '\r' && c != '\n') hex += c;
          auto bytes = FromHex(hex);
          // The limit applies to all parts together and is checked before the new bytes are added.
          // Bad hexadecimal answers ERROR and too much data answers memory full; both drop the
          // whole write.
          if (!bytes || pending_.Data.size() + bytes->size() > kMaxObjectBytes) {
            pending_ = {};
            return bytes ? Final::Cme(kCmeMemoryFull) : Final::Error();
          }
          pending_.Data += *bytes;
          ++pending_.NextPart;
          // The slot changes only with the last part, so a write broken off earlier leaves the old
          // object in place.
          if (last) {
            slots->Objects[index] = std::move(pending_.Data);
            pending_ = {};
          }
          return Final::Ok();
        });
  });
}

// The order of Types matters twice: AT^SBNR=? lists the types in it, and the lines below pick them
// by index, 0 for logos up to 3 for cards.
void ObjectsArea::SeedState(Seed seed) {
  Types = {{"bmp", 0, 3, {}}, {"mid", 0, 9, {}}, {"vcs", 1, 50, {}}, {"vcf", 1, 100, {}}};
  pending_ = {};
  TestAnswer.clear();
  if (seed == Seed::kEmpty) return;
  ObjectSlots& logos = Types[0];
  logos.Objects[0] = MonochromeBitmap({
      "########################################################################",
      "#......................................................................#",
      "#..####..#####..#...#..####..#####..##.....................###.####....#",
      "#.#......#......#...#..#...#.#...#..##....................#....#...#...#",
      "#.#......####...#...#..####..#...#..##....................#....####....#",
      "#.#......#......#...#..#..#..#...#..##....................#....#..#....#",
      "#..####..#####...###...#...#.#####..#####..................###.#...#...#",
      "#......................................................................#",
      "#..####################################################################.",
      "#......................................................................#",
      "#..##..##..##..##..##..##..##..##..##..##..##..##..##..##..##..##..##..#",
      "#......................................................................#",
      "#......................................................................#",
      "########################################################################",
  });
  std::vector<std::string> diagonal;
  for (int y = 0; y < 14; ++y) {
    std::string row(72, '.');
    // Row y has pixels at y, y + 14, y + 28 and so on: row 0 starts at column 0 and row 13 at
    // column 13, which makes slanting lines across the logo.
    for (int x = y; x < 72; x += 14) row[static_cast<size_t>(x)] = '#';
    diagonal.push_back(row);
  }
  logos.Objects[2] = MonochromeBitmap(diagonal);
  ObjectSlots& melodies = Types[1];
  // With 96 ticks a quarter note, 48 ticks make each note here an eighth. The 0 is a rest of the
  // same length.
  melodies.Objects[0] = SimpleMidiFile({72, 76, 79, 84, 0, 79, 84}, 48, 80);
  melodies.Objects[1] =
      SimpleMidiFile({64, 62, 60, 62, 64, 64, 64, 0, 62, 62, 62, 0, 64, 67, 67}, 96, 0);
  melodies.Objects[4] =
      SimpleMidiFile({60, 60, 67, 67, 69, 69, 67, 0, 65, 65, 64, 64, 62, 62, 60}, 72, 11);
  // Calendar and card slots begin at 1, as their Low says, so the six entries fill slots 1 to 6.
  // The count starts again for the cards.
  int slot = 1;
  for (std::string& entry : CzechCalendar()) Types[2].Objects[slot++] = std::move(entry);
  slot = 1;
  for (std::string& card : CzechCards()) Types[3].Objects[slot++] = std::move(card);
}

// The line of a type comes before the lines of its objects, because Load() accepts an object only
// when its type is known. Object bytes are written as hexadecimal, which keeps line breaks and
// quotes out of the saved lines.
void ObjectsArea::Save(std::vector<std::string>& lines) const {
  for (const ObjectSlots& slots : Types) {
    lines.push_back("type " + slots.Code + " " + std::to_string(slots.Low) + " " +
                    std::to_string(slots.High));
    for (const auto& [slot, data] : slots.Objects)
      lines.push_back("object " + slots.Code + " " + std::to_string(slot) + " " + ToHex(data));
  }
}

// Works on a separate list and replaces Types at the end, so a line that cannot be read leaves the
// store unchanged.
bool ObjectsArea::Load(const std::vector<std::string>& lines) {
  std::vector<ObjectSlots> loaded;
  auto number = [](const std::string& text) -> std::optional<int> {
    // Five digits at most keep std::stoi from overflowing.
    if (text.empty() || text.size() > 5) return std::nullopt;
    for (char c : text)
      if (c < '0' || c > '9') return std::nullopt;
    return std::stoi(text);
  };
  for (const std::string& line : lines) {
    auto words = SplitWords(line);
    if (!words || words->empty()) return false;
    const auto& w = *words;
    if (w[0] == "type" && w.size() == 4 && number(w[2]) && number(w[3])) {
      // The code is stored in lower case because Find() lowers only the code it is asked for and
      // not the stored one.
      loaded.push_back({Lower(w[1]), *number(w[2]), *number(w[3]), {}});
    } else if (w[0] == "object" && w.size() == 4 && number(w[2])) {
      auto data = FromHex(w[3]);
      auto type = std::find_if(loaded.begin(), loaded.end(),
                               [&](const ObjectSlots& s) { return s.Code == Lower(w[1]); });
      // Refuses data that is not hexadecimal and an object whose type has had no line yet.
      if (!data || type == loaded.end()) return false;
      type->Objects[*number(w[2])] = std::move(*data);
    } else {
      return false;
    }
  }
  // Handlers and pointers from Find() refer to the old list from here on, so the unfinished write
  // is dropped along with it.
  Types = std::move(loaded);
  pending_ = {};
  return true;
}

std::unique_ptr<Area> MakeObjectsArea(Phone& phone) {
  (void)phone;
  return std::make_unique<ObjectsArea>();
}

}  // namespace phonesim
