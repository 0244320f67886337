#include "media/dib_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "encoding/code_page_1250.h"

namespace kavlor {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Little-endian fields at fixed offsets, checked against the data's end.
class LittleEndian {
 public:
  explicit LittleEndian(std::span<const uint8_t> data) : data_(data) {}
  // Compares by subtraction so that offset + count cannot overflow; the first test keeps the
  // subtraction from wrapping.
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  // The field readers do not check bounds themselves: Has must have accepted the range first.
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8); }
  uint32_t U32(size_t at) const {
    return uint32_t{data_[at]} | uint32_t{data_[at + 1]} << 8 | uint32_t{data_[at + 2]} << 16 |
           uint32_t{data_[at + 3]} << 24;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }

 private:
  std::span<const uint8_t> data_;
};

bool KnownDepth(uint16_t bits) {
  switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// Reads the headers; false when they are not those of a bitmap.
bool ReadHeaders(const LittleEndian& in, DibPicture& picture) {
  if (!in.Has(0, kFileHeaderSize)) {
    picture.Status = DibReadStatus::Truncated;
    return false;
  }
  DibFileHeader& file = picture.FileHeader;
  file = {in.U16(0), in.U32(2), in.U16(6), in.U16(8), in.U32(10)};
  if (file.Type != ('B' | 'M' << 8)) {
    picture.Status = DibReadStatus::NotBitmap;
    return false;
  }
  if (!in.Has(kFileHeaderSize, kInfoHeaderSize)) {
    picture.Status = DibReadStatus::Truncated;
    return false;
  }
  constexpr size_t i = kFileHeaderSize;
  DibInfoHeader& info = picture.InfoHeader;
  info = {in.U32(i),      in.I32(i + 4),  in.I32(i + 8),  in.U16(i + 12),
          in.U16(i + 14), in.U32(i + 16), in.U32(i + 20), in.I32(i + 24),
          in.I32(i + 28), in.U32(i + 32), in.U32(i + 36)};
  // Later code relies on these limits: a positive width can be cast to unsigned, and a height
  // other than INT32_MIN can be negated within 32 bits.
  if (info.Size < kInfoHeaderSize || info.Width <= 0 || info.Height == 0 ||
      info.Height == INT32_MIN || !KnownDepth(info.BitCount)) {
    picture.Status = DibReadStatus::BadHeader;
    return false;
  }
  picture.Status = DibReadStatus::HeadersRead;
  picture.Compressed = info.Compression != 0;
  // A stated count wins over the depth. Without one, a 4-bit picture gets 1 << 4 = 16 colours, and
  // a picture above 8 bits keeps 0.
  if (info.ColoursUsed != 0) {
    picture.ColourCount = info.ColoursUsed;
  } else if (info.BitCount <= 8) {
    picture.ColourCount = 1u << info.BitCount;
  }
  // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
  // = 4 groups, so 16 bytes.
  picture.RowLength =
      static_cast<uint32_t>((uint64_t{uint32_t(info.Width)} * info.BitCount + 31) / 32 * 4);
  return true;
}

// The colour table and the rows; false when the file lacks them.
bool ReadPixels(std::span<const uint8_t> data, DibPicture& picture) {
  LittleEndian in(data);
  const uint64_t tableStart = kFileHeaderSize + uint64_t{picture.InfoHeader.Size};
  const uint32_t offset = picture.FileHeader.PixelOffset;
  // Capped at the 256 entries the array holds; entries not read stay black. With a 40-byte header
  // the table starts at 54, so a pixel offset of 62 leaves room for (62 - 54) / 4 = 2 entries even
  // when the count says 256.
  uint64_t entries = std::min<uint64_t>(picture.ColourCount, picture.Colours.size());
  // The table ends where the rows begin, whatever the colour count says.
  if (offset != 0) entries = std::min(entries, offset > tableStart ? (offset - tableStart) / 4 : 0);
  if (!in.Has(tableStart, entries * 4)) return false;
  for (uint64_t e = 0; e < entries; ++e) {
    const uint8_t* p = data.data() + tableStart + e * 4;
    picture.Colours[e] = {p[0], p[1], p[2], p[3]};
  }
  // Writers that leave the offset 0 put the rows right after the table.
  const uint64_t rowStart = offset != 0 ? offset : tableStart + uint64_t{picture.ColourCount} * 4;
  const uint64_t size = uint64_t{picture.RowLength} * picture.Height();
  // The height is at least 1, so this cap also holds the width to 2^24 pixels, where even a 32-bit
  // row is 64 MiB and fits RowLength.
  if (uint64_t{uint32_t(picture.Width())} * picture.Height() > kMaxDibPixels ||
      !in.Has(rowStart, size)) {
    return false;
  }
  picture.Rows.assign(data.begin() + static_cast<ptrdiff_t>(rowStart),
                      data.begin() + static_cast<ptrdiff_t>(rowStart + size));
  return true;
}

}  // namespace

uint32_t DibPicture::Height() const {
  // Negating as unsigned gives the magnitude without signed overflow: -83 becomes 83.
  return InfoHeader.Height < 0 ? 0u - static_cast<uint32_t>(InfoHeader.Height)
                               : static_cast<uint32_t>(InfoHeader.Height);
}

DibPicture ReadDibData(std::span<const uint8_t> data, bool headerOnly) {
  DibPicture picture;
  picture.HeaderOnly = headerOnly;
  if (!ReadHeaders(LittleEndian(data), picture) || headerOnly) return picture;
  // Run-length and bit-field pictures have no rows of RowLength bytes.
  if (picture.Compressed) return picture;
  // A failure here leaves Status at HeadersRead, so size and colour count stay usable while Valid
  // is false.
  picture.Valid = ReadPixels(data, picture);
  if (!picture.Valid) picture.Rows.clear();
  return picture;
}

std::string WholeBitmapProblem(std::span<const uint8_t> data) {
  const DibPicture picture = ReadDibData(data, true);
  if (!picture.HeadersRead()) return Utf8ToCp1250("není to bitmapa");  // en: "not a bitmap"
  const DibInfoHeader& info = picture.InfoHeader;
  switch (info.Size) {
    case 40:
    case 52:
    case 56:
    case 108:
    case 124:
      break;
    default:
      // en: "an information header of N bytes"
      return Utf8ToCp1250("informační hlavička o ") + std::to_string(info.Size) +
             Utf8ToCp1250(" bajtech");
  }
  if (picture.Compressed) return Utf8ToCp1250("komprimovaná");  // en: "compressed"
  const uint64_t table = info.BitCount <= 8 ? uint64_t{1} << info.BitCount : 0;
  const uint64_t colours = info.ColoursUsed != 0 || info.BitCount > 8 ? info.ColoursUsed : table;
  if (info.BitCount <= 8 ? colours > table : colours > 256)
    return Utf8ToCp1250("víc barev, než tabulka pojme");  // en: "more colours than the table holds"
  const uint64_t offset = kFileHeaderSize + uint64_t{info.Size} + colours * 4;
  if (picture.FileHeader.PixelOffset != offset)
    // en: "the offset to the pixels does not match the headers"
    return Utf8ToCp1250("posun k bodům nesouhlasí s hlavičkami");
  // Checked before the row length is used: for a wider picture it has wrapped.
  if (uint64_t{uint32_t(picture.Width())} * picture.Height() > kMaxDibPixels)
    return Utf8ToCp1250("příliš velká");  // en: "too large"
  const uint64_t end = offset + uint64_t{picture.RowLength} * picture.Height();
  if (data.size() < end) return Utf8ToCp1250("chybí řádky bodů");  // en: "rows of pixels missing"
  if (data.size() > end + 3)
    return Utf8ToCp1250("za body jsou další bajty");  // en: "more bytes after the pixels"
  return {};
}

DibPicture ReadDibPicture(std::string path, bool headerOnly) {
  // Looks for the dot only after the last slash, so "my.pics/logo" still becomes
  // "my.pics/logo.BMP".
  size_t nameStart = path.find_last_of('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  if (path.find('.', nameStart) == std::string::npos) path += ".BMP";

  DibPicture picture;
  picture.HeaderOnly = headerOnly;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return picture;
  // The headers, or the whole file up to the size a full reading takes.
  size_t wanted = kFileHeaderSize + kInfoHeaderSize;
  if (!headerOnly) {
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return picture;
    long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return picture;
    // A larger file is cut at the limit. Rows that lie beyond the cut then fail the bounds check
    // in ReadPixels, and only the headers remain.
    wanted = std::min<uint64_t>(static_cast<uint64_t>(size), kMaxDibFileSize);
  }
  std::vector<uint8_t> data(wanted);
  // fread never gives more than asked: only shrink (resize() would also
  // compile a growing path, which GCC 12 then flags as out of bounds).
  const size_t got = std::fread(data.data(), 1, data.size(), file.get());
  data.erase(data.begin() + static_cast<std::ptrdiff_t>(got), data.end());
  return ReadDibData(data, headerOnly);
}

std::vector<uint8_t> DibToRgba(const DibPicture& picture) {
  std::vector<uint8_t> rgba;
  // Valid guarantees RowLength * Height() bytes in Rows, which is why the pixel loops below index
  // without checks.
  if (!picture.Valid || picture.HeaderOnly || picture.Compressed) return rgba;
  const uint32_t width = static_cast<uint32_t>(picture.Width());
  const uint32_t height = picture.Height();
  const uint16_t bits = picture.InfoHeader.BitCount;
  rgba.reserve(size_t{width} * height * 4);
  auto put = [&](uint8_t r, uint8_t g, uint8_t b) { rgba.insert(rgba.end(), {r, g, b, 255}); };
  for (uint32_t y = 0; y < height; ++y) {
    // The output runs top row first. In a bottom-up picture of 3 rows, y = 0 takes file row 2.
    const uint32_t fileRow = picture.TopDown() ? y : height - 1 - y;
    const uint8_t* row = picture.Rows.data() + size_t{fileRow} * picture.RowLength;
    for (uint32_t x = 0; x < width; ++x) {
      if (bits <= 8) {
        // Pixels from the high bits of each byte down.
        const uint32_t bit = x * bits;
        // At 4 bits, x = 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half. The mask
        // keeps the index below 256, inside Colours even when the file's table is shorter.
        const unsigned shift = 8 - bits - bit % 8;
        const uint8_t index = static_cast<uint8_t>(row[bit / 8] >> shift & ((1u << bits) - 1));
        const DibColour& c = picture.Colours[index];
        put(c.Red, c.Green, c.Blue);
      } else if (bits == 16) {
        // 5 bits each of red, green and blue, blue lowest.
        const unsigned v = static_cast<unsigned>(row[size_t{x} * 2] | row[size_t{x} * 2 + 1] << 8);
        // Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7
        // = 255, and 0 stays 0.
        auto scale = [](unsigned five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
        put(scale(v >> 10 & 31), scale(v >> 5 & 31), scale(v & 31));
      } else {
        // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is skipped and
        // alpha stays 255.
        const uint8_t* p = row + size_t{x} * (bits / 8);
        put(p[2], p[1], p[0]);
      }
    }
  }
  return rgba;
}

// The first failing test decides, so a picture both too wide and compressed is reported as
// TooWide. A file that could not be opened counts as Unreadable.
LogoVerdict JudgeLogo(const DibPicture& picture) {
  switch (picture.Status) {
    case DibReadStatus::HeadersRead:
      break;
    case DibReadStatus::NotBitmap:
      return LogoVerdict::NotBitmap;
    default:
      return LogoVerdict::Unreadable;
  }
  if (picture.Width() > kMaxLogoWidth) return LogoVerdict::TooWide;
  if (picture.Height() > kMaxLogoHeight) return LogoVerdict::TooHigh;
  // Above 8 bits a point holds its own colour, whatever the table says.
  if (picture.InfoHeader.BitCount > 8 || picture.ColourCount > 256) {
    return LogoVerdict::TooManyColours;
  }
  if (picture.Compressed) return LogoVerdict::Compressed;
  return LogoVerdict::Accepted;
}

}  // namespace kavlor
