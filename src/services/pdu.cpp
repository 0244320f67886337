#include "services/pdu.h"

#include <algorithm>

#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"

namespace kavlor {
namespace {

constexpr size_t kMaxBodyChars = 255;
constexpr size_t kMaxAddressChars = 32;
constexpr uint8_t kGsmEscape = 0x1B;
constexpr uint8_t kEuroCp1250 = 0x80;

// --- the 7-bit alphabet in messages ---

// The extension table of TS 23.038 6.2.1.1 (code after the escape, code page
// 1250 byte). The form feed is left out: it has no use in a text.
struct ExtensionChar {
  uint8_t gsm;
  uint8_t ansi;
};
constexpr ExtensionChar kExtensionTable[] = {
    {0x14, '^'}, {0x28, '{'}, {0x29, '}'}, {0x2F, '\\'},        {0x3C, '['},
    {0x3D, '~'}, {0x3E, ']'}, {0x40, '|'}, {0x65, kEuroCp1250},
};

int ExtensionCode(uint8_t ansi) {
  for (const auto& e : kExtensionTable) {
    if (e.ansi == ansi) return e.gsm;
  }
  return -1;
}

// A code of the extension table the receiver does not know shows as the
// character of the main table (TS 23.038 6.2.1.1).
uint8_t ExtensionToAnsi(uint8_t gsm) {
  for (const auto& e : kExtensionTable) {
    if (e.gsm == gsm) return e.ansi;
  }
  return static_cast<uint8_t>(GsmToAnsi(gsm));
}

// Appends the septets of one character.
void AppendSeptets(std::vector<uint8_t>& septets, uint8_t ansi) {
  const int ext = ExtensionCode(ansi);
  if (ext >= 0) {
    septets.push_back(kGsmEscape);
    septets.push_back(static_cast<uint8_t>(ext));
  } else {
    septets.push_back(static_cast<uint8_t>(AnsiToGsm(ansi)));
  }
}

// --- 16-bit text ---

// The code page 1250 byte of a UCS2 character: ASCII as it is, the Latin
// letters U+00C0..U+017F by the UnicodeLatinToAnsi rule, anything else the
// byte of code page 1250 when it has the character.
uint8_t Ucs2ToAnsi(char32_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  if (c >= 0xC0 && c <= 0x17F) {
    return static_cast<uint8_t>(UnicodeLatinToAnsi(static_cast<uint8_t>(0xC0 | (c >> 6)),
                                                   static_cast<uint8_t>(0x80 | (c & 0x3F))));
  }
  return static_cast<uint8_t>(UnicodeToCp1250(c));
}

// --- semi-octets ---

uint8_t SemiOctet(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  switch (c) {
    case '*':
      return 10;
    case '#':
      return 11;
    case 'a':
      return 12;
    case 'b':
      return 13;
    case 'c':
      return 14;
    default:
      return 15;
  }
}

// The character of a semi-octet digit; 15 (the filler) gives none.
void AppendSemiOctetChar(Text& out, int digit) {
  static constexpr char kDigits[] = "0123456789*#abc";
  if (digit < 15) out += kDigits[digit];
}

// --- encoding ---

class OctetWriter {
 public:
  explicit OctetWriter(std::span<uint8_t> buffer) : buffer_(buffer) {}
  void Put(int octet) {
    if (size_ < buffer_.size()) {
      buffer_[size_++] = static_cast<uint8_t>(octet);
    } else {
      full_ = true;
    }
  }
  size_t Size() const { return size_; }
  bool Full() const { return full_; }

 private:
  std::span<uint8_t> buffer_;
  size_t size_ = 0;
  bool full_ = false;
};

// An address field (TS 23.040 9.1.2.5). The service centre's length octet
// counts octets (type included), the destination's counts digits.
void PutAddress(OctetWriter& out, const Text& number, bool centre, bool& failed) {
  std::string_view digits = number;
  int typeOfNumber = 0;
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    typeOfNumber = kTypeInternational;
  } else if (digits.starts_with("00")) {
    digits.remove_prefix(2);
    typeOfNumber = kTypeInternational;
  }
  if (digits.size() <= 2 || number.size() > kMaxSmsNumber) {
    failed = true;
    return;
  }
  const size_t octets = (digits.size() + 1) / 2;
  out.Put(static_cast<int>(centre ? octets + 1 : digits.size()));
  out.Put(0x80 | typeOfNumber << 4 | 1);
  for (size_t i = 0; i < digits.size(); i += 2) {
    const uint8_t low = SemiOctet(digits[i]);
    const uint8_t high = i + 1 < digits.size() ? SemiOctet(digits[i + 1]) : 15;
    out.Put(high << 4 | low);
  }
}

// --- decoding ---

// Reads octets as pairs of hexadecimal characters up to a limit; past it
// every octet reads as 0, the position stays and the reading counts as short.
class HexReader {
 public:
  HexReader(std::string_view hex, int64_t limit) : hex_(hex), limit_(limit) {}
  uint8_t Octet() {
    if (pos_ + 2 > limit_ || pos_ + 2 > static_cast<int64_t>(hex_.size())) {
      short_ = true;
      return 0;
    }
    const auto octet =
        static_cast<uint8_t>(HexTextToByte(hex_.substr(static_cast<size_t>(pos_), 2)));
    pos_ += 2;
    return octet;
  }
  void Extend(int64_t chars) { limit_ += chars; }
  // An octet the PDU's own lengths promised was missing.
  bool Short() const { return short_; }

 private:
  std::string_view hex_;
  int64_t limit_;
  int64_t pos_ = 0;
  bool short_ = false;
};

// Raw octets, read like HexReader.
class OctetReader {
 public:
  explicit OctetReader(std::string_view octets) : octets_(octets) {}
  uint8_t Octet() {
    if (pos_ >= octets_.size()) return 0;
    return static_cast<uint8_t>(octets_[pos_++]);
  }

 private:
  std::string_view octets_;
  size_t pos_ = 0;
};

// Takes bits from the octets, least significant first (TS 23.038 6.1.2.1).
template <typename Octets>
class BitReader {
 public:
  explicit BitReader(Octets& octets) : octets_(octets) {}
  uint8_t Take(int bits) {
    while (count_ < bits) {
      acc_ |= static_cast<uint32_t>(octets_.Octet()) << count_;
      count_ += 8;
    }
    const auto value = static_cast<uint8_t>(acc_ & ((1u << bits) - 1));
    acc_ >>= bits;
    count_ -= bits;
    return value;
  }

 private:
  Octets& octets_;
  uint32_t acc_ = 0;
  int count_ = 0;
};

void AppendLimited(Text& out, uint8_t c) {
  if (out.size() < kMaxBodyChars) out += static_cast<char>(c);
}

// `count` septets of the default alphabet with its extension table.
template <typename Bits>
Text ReadSeptets(Bits& bits, int count) {
  Text out;
  for (int i = 0; i < count; ++i) {
    const uint8_t septet = bits.Take(7);
    if (septet != kGsmEscape) {
      AppendLimited(out, static_cast<uint8_t>(GsmToAnsi(septet)));
    } else if (i + 1 < count) {
      AppendLimited(out, ExtensionToAnsi(bits.Take(7)));
      ++i;
    } else {
      AppendLimited(out, ' ');  // an escape with nothing after it
    }
  }
  return out;
}

// The code-page text of UCS2 user data; `phone` gets the units themselves
// when the code page cannot hold them.
Text ReadUcs2(HexReader& octets, int count, PhoneText& phone) {
  std::vector<char32_t> units;
  for (int i = 0; i + 1 < count; i += 2) {
    const int high = octets.Octet();
    units.push_back(static_cast<char32_t>(high << 8 | octets.Octet()));
  }
  PhoneText wide;
  for (char32_t unit : units) wide += static_cast<char16_t>(unit);
  phone = PhoneTextBeside(wide);
  Text out;
  for (size_t i = 0; i < units.size(); ++i) {
    // A character outside the basic plane is a surrogate pair: one "?".
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                      units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    AppendLimited(out, pair ? '?' : Ucs2ToAnsi(units[i]));
    if (pair) ++i;
  }
  return out;
}

// The alphabet and message class of TP-DCS, for every coding group of
// TS 23.038 4.
struct DataCoding {
  SmsAlphabet alphabet = SmsAlphabet::Gsm7;
  bool flash = false;
};

DataCoding ReadDataCoding(uint8_t dcs) {
  DataCoding coding;
  const int group = dcs >> 4;
  if (group <= 0x7) {
    // General data coding, also marked for automatic deletion (01xx).
    const bool compressed = (dcs & 0x20) != 0;
    const int alphabet = dcs >> 2 & 3;
    if (compressed || alphabet == 1) {
      coding.alphabet = SmsAlphabet::Eight;  // compressed text reads as data
    } else if (alphabet == 2) {
      coding.alphabet = SmsAlphabet::Ucs2;
    }
    coding.flash = (dcs & 0x10) != 0 && (dcs & 3) == 0;
  } else if (group == 0xE) {
    coding.alphabet = SmsAlphabet::Ucs2;  // message waiting, store, UCS2
  } else if (group == 0xF) {
    if ((dcs & 0x04) != 0) coding.alphabet = SmsAlphabet::Eight;
    coding.flash = (dcs & 3) == 0;
  }
  // Reserved groups (1000..1011) and message waiting 1100/1101: the default
  // alphabet.
  return coding;
}

// Two digits of a time stamp octet (swapped semi-octets).
Text TimeDigits(uint8_t octet) {
  Text out;
  AppendSemiOctetChar(out, octet & 0x0F);
  AppendSemiOctetChar(out, octet >> 4);
  return out;
}

Text WithoutLeadingZero(Text digits) {
  if (digits.size() == 2 && digits[0] == '0') digits.erase(0, 1);
  return digits;
}

Text PadLeft(Text digits, char fill) {
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), fill);
  return digits;
}

// TS 23.040 9.2.3.11: year, month, day, hour, minute, second, time zone.
void ReadTimeStamp(HexReader& octets, ReceivedMessage& m) {
  const Text year = TimeDigits(octets.Octet());
  const Text month = WithoutLeadingZero(TimeDigits(octets.Octet()));
  const Text day = WithoutLeadingZero(TimeDigits(octets.Octet()));
  const Text hour = WithoutLeadingZero(TimeDigits(octets.Octet()));
  const Text minute = TimeDigits(octets.Octet());
  const Text second = TimeDigits(octets.Octet());
  octets.Octet();  // time zone
  m.TimeStampText = day + "." + month + ".20" + year + " " + hour + ":" + minute + ":" + second;
  m.TimeStamp = "20" + year + "/" + PadLeft(month, '0') + "/" + PadLeft(day, '0') + " " +
                PadLeft(hour, ' ') + ":" + minute + ":" + second;
}

// Originator or destination address: the length counts digits (TS 23.040
// 9.1.2.5). An alphanumeric address holds 7-bit letters.
void ReadAddress(HexReader& octets, ReceivedMessage& m) {
  const int digits = octets.Octet();
  const int type = octets.Octet();
  m.AddressType = type >> 4 & 7;
  m.AddressPlan = type & 0x0F;
  const int octetCount = (digits + 1) / 2;
  Text address;
  if (m.AddressType == kTypeAlphanumeric) {
    std::string raw;
    for (int i = 0; i < octetCount; ++i) raw += static_cast<char>(octets.Octet());
    OctetReader letters(raw);
    BitReader bits(letters);
    // The length counts the semi-octets that hold letters.
    address = ReadSeptets(bits, digits * 4 / 7);
  } else {
    if (m.AddressType == kTypeInternational && m.AddressPlan == 1) address = "+";
    int taken = 0;
    for (int i = 0; i < octetCount; ++i) {
      const uint8_t octet = octets.Octet();
      for (int digit : {octet & 0x0F, octet >> 4}) {
        if (taken < digits) AppendSemiOctetChar(address, digit);
        ++taken;
      }
    }
  }
  if (address.size() > kMaxAddressChars) address.resize(kMaxAddressChars);
  m.Address = address;
}

// Scans every information element of the header for a concatenation element
// (TS 23.040 9.2.3.24.1 and .8); an element that names no valid part is
// ignored as the standard asks.
void ReadConcatenation(ReceivedMessage& m) {
  const std::string& h = m.Header;
  for (size_t i = 0; i + 1 < h.size();) {
    const auto id = static_cast<uint8_t>(h[i]);
    const size_t length = static_cast<uint8_t>(h[i + 1]);
    const size_t data = i + 2;
    if (data + length > h.size()) break;
    auto at = [&](size_t k) { return static_cast<uint8_t>(h[data + k]); };
    int reference = -1;
    size_t rest = 0;
    if (id == 0x00 && length == 3) {
      reference = at(0);
      rest = 1;
    } else if (id == 0x08 && length == 4) {
      reference = at(0) << 8 | at(1);
      rest = 2;
    }
    if (reference >= 0) {
      const uint8_t total = at(rest);
      const uint8_t part = at(rest + 1);
      if (total != 0 && part != 0 && part <= total) {
        m.Concatenated = true;
        m.Reference = static_cast<uint16_t>(reference);
        m.TotalParts = total;
        m.PartNumber = part;
        return;
      }
    }
    i = data + length;
  }
}

void ReadUserData(HexReader& octets, ReceivedMessage& m) {
  const DataCoding coding = ReadDataCoding(m.DataCoding);
  m.Flash = coding.flash;
  m.EightBit = coding.alphabet == SmsAlphabet::Eight;
  m.Unicode = coding.alphabet == SmsAlphabet::Ucs2;
  m.UserDataLength = octets.Octet();
  int count = m.UserDataLength;
  int headerOctets = 0;
  if (m.HeaderPresent) {
    const int length = octets.Octet();
    for (int i = 0; i < length; ++i) m.Header += static_cast<char>(octets.Octet());
    ReadConcatenation(m);
    headerOctets = length + 1;
  }
  if (coding.alphabet == SmsAlphabet::Gsm7) {
    BitReader bits(octets);
    int headerBits = headerOctets * 8;
    const int fill = (7 - headerBits % 7) % 7;
    bits.Take(fill);
    headerBits += fill;
    m.Body = ReadSeptets(bits, std::max(0, count - headerBits / 7));
    return;
  }
  count = std::max(0, count - headerOctets);
  if (coding.alphabet == SmsAlphabet::Ucs2) {
    m.Body = ReadUcs2(octets, count, m.PhoneBody);
    return;
  }
  for (int i = 0; i < count; ++i)
    AppendLimited(m.Body, static_cast<uint8_t>(GsmToAnsi(octets.Octet())));
}

}  // namespace

SubmitMessage NewSubmit(const Text& body, const Text& destination, const Text& serviceCentre,
                        bool statusReport, bool eightBit, bool flash, int32_t validityMinutes) {
  SubmitMessage m;
  m.Body = body.substr(0, kMaxBodyChars);
  m.Destination = destination;
  m.ServiceCentre = serviceCentre;
  m.StatusReport = statusReport;
  m.EightBit = eightBit;
  m.Flash = flash;
  m.ValidityMinutes = validityMinutes;
  return m;
}

uint8_t& MessageReferenceCounter() {
  static uint8_t counter = 145;
  return counter;
}

uint8_t RelativeValidity(int32_t minutes) {
  // TS 23.040 9.2.3.12.1; 64-bit so that the largest minutes cannot overflow.
  const int64_t m = minutes;
  int64_t v = 0;
  if (m <= 0) {
    v = 0;
  } else if (m <= 720) {
    v = (m + 4) / 5 - 1;
  } else if (m <= 1440) {
    v = (m - 719) / 30 + 143;
  } else if (m <= 43200) {
    v = (m + 1439) / 1440 + 166;
  } else {
    v = (m + 10079) / 10080 + 192;
  }
  return static_cast<uint8_t>(std::min<int64_t>(v, 255));
}

uint8_t SubmitDataCoding(const SubmitMessage& m) {
  if (m.Unicode) return m.Flash ? 0x18 : 0x08;
  if (!m.EightBit && !m.Flash) return 0x00;
  uint8_t dcs = 0xF0;
  if (m.EightBit) dcs |= 0x04;
  if (!m.Flash) dcs |= 0x01;
  return dcs;
}

int EncodeSubmit(SubmitMessage& m, std::span<uint8_t> buffer) {
  OctetWriter out(buffer);
  // An empty centre is the zero-length address: the phone uses its SIM's.
  if (m.ServiceCentre.empty()) {
    out.Put(0);
  } else {
    PutAddress(out, m.ServiceCentre, true, m.Failed);
  }
  m.CentreLength = static_cast<int>(out.Size());

  out.Put(0x01 | 0x10 | (m.StatusReport ? 0x20 : 0) | (m.Concatenated ? 0x40 : 0));
  uint8_t& reference = MessageReferenceCounter();
  out.Put(reference++);
  PutAddress(out, m.Destination, false, m.Failed);
  out.Put(0x00);  // TP-PID
  out.Put(SubmitDataCoding(m));
  out.Put(RelativeValidity(m.ValidityMinutes));

  std::vector<uint8_t> data;  // septets, or octets of 8-bit and UCS2 data
  const auto* body = reinterpret_cast<const uint8_t*>(m.Body.data());
  // The text as typed, where the code page cannot hold it: UTF-16 units.
  for (char16_t unit : m.Unicode ? std::u16string_view(m.PhoneBody) : std::u16string_view()) {
    data.push_back(static_cast<uint8_t>(unit >> 8));
    data.push_back(static_cast<uint8_t>(unit & 0xFF));
  }
  const size_t bodyLength = m.Unicode && !m.PhoneBody.empty() ? 0 : m.Body.size();
  for (size_t i = 0; i < bodyLength; ++i) {
    if (m.Unicode) {
      const char32_t c = Cp1250ToUnicode(body[i]);
      data.push_back(static_cast<uint8_t>(c >> 8));
      data.push_back(static_cast<uint8_t>(c & 0xFF));
    } else if (m.EightBit) {
      data.push_back(static_cast<uint8_t>(AnsiToGsm(body[i])));
    } else {
      AppendSeptets(data, body[i]);
    }
  }
  const bool septets = !m.Unicode && !m.EightBit;
  // The header (7 octets) fills exactly 8 septets: no fill bits follow it.
  const size_t headerUnits = m.Concatenated ? (septets ? 8 : 7) : 0;
  out.Put(static_cast<int>(data.size() + headerUnits));
  if (m.Concatenated) {
    for (int octet :
         {6, 8, 4, m.Reference >> 8, m.Reference & 0xFF, int{m.TotalParts}, int{m.PartNumber}}) {
      out.Put(octet);
    }
  }
  if (septets) {
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t s : data) {
      acc |= static_cast<uint32_t>(s & 0x7F) << bits;
      bits += 7;
      while (bits >= 8) {
        out.Put(static_cast<int>(acc & 0xFF));
        acc >>= 8;
        bits -= 8;
      }
    }
    if (bits > 0) out.Put(static_cast<int>(acc));
  } else {
    for (uint8_t octet : data) out.Put(octet);
  }
  if (out.Full()) m.Failed = true;
  return static_cast<int>(out.Size()) - m.CentreLength;
}

Text GsmAlphabetText(const Text& text) {
  Text received;
  for (unsigned char c : text) {
    if (ExtensionCode(c) >= 0 || c == '\n' || c == '\r') {
      // Line feed and carriage return are characters of the alphabet; only
      // the table that shows received texts on one line turns them to blanks.
      received += static_cast<char>(c);
    } else if (c == '`') {
      // The alphabet has no grave accent: its code 0x60 is the inverted
      // question mark, which code page 1250 lacks.
      received += '?';
    } else {
      received += static_cast<char>(GsmToAnsi(AnsiToGsm(c)));
    }
  }
  return received;
}

bool FitsGsmAlphabet(const Text& text) {
  return GsmAlphabetText(text) == text;
}

int SeptetCount(const Text& text) {
  int count = 0;
  for (unsigned char c : text) count += ExtensionCode(c) >= 0 ? 2 : 1;
  return count;
}

std::vector<PhoneText> SplitUcs2Text(const PhoneText& text) {
  constexpr size_t kSingle = kMaxUserDataOctets / 2;
  constexpr size_t kPart = (kMaxUserDataOctets - 7) / 2;
  if (text.size() <= kSingle) return {text};
  std::vector<PhoneText> parts;
  size_t at = 0;
  while (at < text.size()) {
    size_t length = std::min(kPart, text.size() - at);
    // A surrogate pair stays in one part.
    if (at + length < text.size() && text[at + length - 1] >= 0xD800 &&
        text[at + length - 1] < 0xDC00)
      --length;
    parts.push_back(text.substr(at, length));
    at += length;
  }
  if (parts.size() > 255) return {};
  return parts;
}

std::vector<Text> SplitSmsText(const Text& text, SmsAlphabet alphabet) {
  int single = 160;
  int part = 152;
  if (alphabet == SmsAlphabet::Eight) {
    single = kMaxUserDataOctets;
    part = kMaxUserDataOctets - 7;
  } else if (alphabet == SmsAlphabet::Ucs2) {
    single = kMaxUserDataOctets / 2;
    part = (kMaxUserDataOctets - 7) / 2;
  }
  auto cost = [&](unsigned char c) {
    return alphabet == SmsAlphabet::Gsm7 && ExtensionCode(c) >= 0 ? 2 : 1;
  };
  const int total =
      alphabet == SmsAlphabet::Gsm7 ? SeptetCount(text) : static_cast<int>(text.size());
  if (total <= single) return {text};
  std::vector<Text> parts(1);
  int used = 0;
  for (unsigned char c : text) {
    if (used + cost(c) > part) {
      if (parts.size() == 255) return {};
      parts.emplace_back();
      used = 0;
    }
    parts.back() += static_cast<char>(c);
    used += cost(c);
  }
  return parts;
}

namespace {

// The service centre's length octet first, then that many octets and the
// TPDU of `tpduChars` hexadecimal characters.
void ReadPdu(HexReader& octets, int tpduChars, ReceivedMessage& m) {
  const int centreLength = octets.Octet();
  octets.Extend(2 * int64_t{centreLength} + tpduChars);
  if (centreLength > 0) {
    const int type = octets.Octet();
    m.CentreType = type >> 4 & 7;
    m.CentrePlan = type & 0x0F;
    for (int i = 0; i < centreLength - 1; ++i) {
      const uint8_t octet = octets.Octet();
      AppendSemiOctetChar(m.ServiceCentre, octet & 0x0F);
      AppendSemiOctetChar(m.ServiceCentre, octet >> 4);
    }
    if (m.ServiceCentre.size() > kMaxAddressChars) m.ServiceCentre.resize(kMaxAddressChars);
  }
  const uint8_t first = octets.Octet();
  m.MessageType = first & 3;
  m.NoMoreOrRejectDuplicates = (first & 0x04) != 0;
  m.ValidityFormat = first >> 3 & 3;
  m.StatusReport = (first & 0x20) != 0;
  m.HeaderPresent = (first & 0x40) != 0;
  m.ReplyPath = (first & 0x80) != 0;

  if (m.MessageType == 0) {
    ReadAddress(octets, m);
    m.ProtocolId = octets.Octet();
    m.DataCoding = octets.Octet();
    ReadTimeStamp(octets, m);
  } else if (m.MessageType == 1) {
    m.MessageReference = octets.Octet();
    ReadAddress(octets, m);
    m.ProtocolId = octets.Octet();
    m.DataCoding = octets.Octet();
    if (m.ValidityFormat == 1) {
      for (int i = 0; i < 7; ++i) octets.Octet();
    } else if (m.ValidityFormat == 2) {
      const int v = octets.Octet();
      if (v < 144) {
        m.ValidityMinutes = (v + 1) * 5;
      } else if (v <= 167) {
        m.ValidityMinutes = 720 + (v - 143) * 30;
      } else if (v > 196) {
        m.ValidityWeeks = v - 192;
      } else {
        m.ValidityDays = v - 166;
      }
    } else if (m.ValidityFormat == 3) {
      ReadTimeStamp(octets, m);
    }
  } else {
    return;
  }
  ReadUserData(octets, m);
  if (!m.Concatenated) {
    m.JoinedText = m.Body;
    m.PhoneJoined = m.PhoneBody;
  }
}

}  // namespace

ReceivedMessage NewReceived(int status, int index, int memory, std::string_view hex,
                            int hexLength) {
  ReceivedMessage m;
  HexReader octets(hex, 2);
  ReadPdu(octets, std::max(0, hexLength), m);
  // Fields read from missing octets would be invented: a short PDU keeps none.
  if (octets.Short()) {
    m = ReceivedMessage{};
    m.Incomplete = true;
  }
  m.Status = status;
  m.Index = index;
  m.Memory = memory;
  m.Parts = {{memory, index}};
  return m;
}

bool IsDiallable(const ReceivedMessage& message) {
  return message.AddressType != kTypeAlphanumeric && !message.Address.empty();
}

}  // namespace kavlor
