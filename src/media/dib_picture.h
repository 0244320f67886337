#pragma once
// Device-independent bitmaps (".BMP"): a 14-byte file header "BM", an
// information header of its own stated size (40 bytes or more), a colour
// table of blue, green, red, reserved entries and pixel rows at the file
// header's offset, bottom row first (top row first for a negative height).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kavlor {

// Sizes a full reading accepts; a bigger picture reads its headers only.
inline constexpr uint64_t kMaxDibPixels = uint64_t{1} << 24;
inline constexpr uint64_t kMaxDibFileSize = uint64_t{64} << 20;

struct DibFileHeader {
  uint16_t Type = 0;  // "BM"
  uint32_t Size = 0;
  uint16_t Reserved1 = 0;
  uint16_t Reserved2 = 0;
  uint32_t PixelOffset = 0;
};

// The fields of the 40-byte information header; longer headers extend it.
struct DibInfoHeader {
  uint32_t Size = 0;
  int32_t Width = 0;
  int32_t Height = 0;  // negative: top row first
  uint16_t Planes = 0;
  uint16_t BitCount = 0;
  uint32_t Compression = 0;
  uint32_t ImageSize = 0;
  int32_t XPixelsPerMeter = 0;
  int32_t YPixelsPerMeter = 0;
  uint32_t ColoursUsed = 0;
  uint32_t ColoursImportant = 0;
};

struct DibColour {
  uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
};

enum class DibReadStatus {
  HeadersRead,  // width, height, colour count and compression are known
  CannotOpen,
  Truncated,  // the file ends inside its headers
  NotBitmap,  // no "BM"
  BadHeader,  // an information header shorter than 40 bytes, no pixels, an unknown depth
};

struct DibPicture {
  bool HeaderOnly = false;
  DibReadStatus Status = DibReadStatus::CannotOpen;
  bool Compressed = false;
  bool Valid = false;  // a full reading got the colour table and every row
  uint32_t RowLength = 0;
  uint32_t ColourCount = 0;
  DibFileHeader FileHeader;
  DibInfoHeader InfoHeader;
  std::array<DibColour, 256> Colours{};  // entries beyond the 256th are dropped
  std::vector<uint8_t> Rows;             // RowLength bytes each, in file order

  bool HeadersRead() const { return Status == DibReadStatus::HeadersRead; }
  int32_t Width() const { return InfoHeader.Width; }
  uint32_t Height() const;  // of the picture, whichever way its rows run
  bool TopDown() const { return InfoHeader.Height < 0; }
};

// Reads the file; a file name without "." gets ".BMP". With headerOnly only
// the headers are read.
DibPicture ReadDibPicture(std::string path, bool headerOnly);
DibPicture ReadDibData(std::span<const uint8_t> data, bool headerOnly);

// The pixels of a valid uncompressed picture as red, green, blue, alpha
// (255) bytes, top row first; empty otherwise.
std::vector<uint8_t> DibToRgba(const DibPicture& picture);

// Why the bytes are not one whole uncompressed bitmap, for the user
// (code page 1250); empty when they are. Whole: an information header of
// 40, 52, 56, 108 or 124 bytes, a colour count within the depth's table,
// the pixels right after the headers and the colour table, rows for the
// whole height (either way up) and at most 3 bytes after them. What goes
// to a phone's slot must be whole: a phone takes the bytes as they are.
std::string WholeBitmapProblem(std::span<const uint8_t> data);

// Whether the logo list takes a file, and why not.
enum class LogoVerdict {
  Accepted,
  Unreadable,
  NotBitmap,
  Compressed,
  TooWide,        // more than kMaxLogoWidth
  TooHigh,        // more than kMaxLogoHeight
  TooManyColours  // more than 256, or more than 8 bits a point
};
inline constexpr int32_t kMaxLogoWidth = 151;
inline constexpr uint32_t kMaxLogoHeight = 83;

// Judges the headers of `picture` (a header-only reading suffices).
LogoVerdict JudgeLogo(const DibPicture& picture);

}  // namespace kavlor
