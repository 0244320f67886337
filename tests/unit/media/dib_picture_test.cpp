/*
 * Checks how bitmaps are read, judged and turned into RGBA pixels, on files built in memory. Blank
 * and Pixels describe a layout, With changes one of its fields before MakeBmp turns it into bytes,
 * and Cut and Patched damage the finished bytes. Those bytes then take one of three ways: the
 * headers alone give a logo verdict, the whole file gives a text naming its first problem, or a
 * full read gives pixels to compare. Only a full read with all rows present makes a picture Valid,
 * and the conversion to RGBA gives nothing without it. The last test repeats the reading from
 * files on disk.
 */
#include "media/dib_picture.h"

#include <gtest/gtest.h>

#include "encoding/code_page_1250.h"
#include "media_fixtures.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

using test::BmpLayout;
using test::Bytes;
using test::ExactBuffer;
using test::MakeBmp;
using test::operator+;
using test::Repeat;

using Colour = std::array<uint8_t, 4>;  // blue, green, red, reserved

// A picture of the given size whose rows are all zero.
BmpLayout Blank(int32_t width, int32_t height, uint16_t bits, uint32_t colours = 0) {
  // The rows are zero bytes, and so are the `colours` table entries, which makes the table all
  // black. Rows and table have the right sizes, so a case can fail only by what it changes.
  BmpLayout s;
  s.width = width;
  s.height = height;
  s.bits = bits;
  s.colours.assign(colours, Colour{0, 0, 0, 0});
  // Rows are padded to a multiple of 32 bits: 101 pixels of 1 bit give (101 + 31) / 32 = 4 words,
  // which is 16 bytes.
  uint32_t rowLength = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
  s.rows.assign(static_cast<size_t>(height), Bytes(rowLength, 0));
  return s;
}

// Keeps the first `size` bytes. The callers pass less than the full length; a larger size would
// add zeros instead of cutting.
Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

struct LogoCase {
  std::string name;
  Bytes file;
  LogoVerdict verdict;
};

// Works on its own copy, so one base layout can serve many cases. `change` is a plain function
// pointer, so the lambdas passed here cannot capture anything.
BmpLayout With(BmpLayout s, void (*change)(BmpLayout&)) {
  change(s);
  return s;
}

class LogoAcceptanceTest : public ::testing::TestWithParam<LogoCase> {};

// The flag `true` stops the reading after the headers. The verdict has to come from them alone,
// and Valid stays false even for an accepted logo, because no rows were read.
TEST_P(LogoAcceptanceTest, HeaderOnlyJudgement) {
  DibPicture picture = ReadDibData(ExactBuffer(GetParam().file).Span(), true);
  EXPECT_EQ(JudgeLogo(picture), GetParam().verdict);
  EXPECT_FALSE(picture.Valid);
}

// The limits are 151 x 83: a width of 152 or a height of 84 is refused, and a top-down picture is
// measured by the same height. Depth decides on colours before the table does: 16 bits are too
// many even when the header names just two. The file cut to 40 bytes ends inside the info header,
// since the 14-byte file header and the 40-byte info header need 54.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogoAcceptanceTest,
    ::testing::Values(
        LogoCase{"Largest256Colours", MakeBmp(Blank(151, 83, 8, 256)), LogoVerdict::Accepted},
        LogoCase{"Wider", MakeBmp(Blank(152, 10, 1, 2)), LogoVerdict::TooWide},
        LogoCase{"Higher", MakeBmp(Blank(10, 84, 1, 2)), LogoVerdict::TooHigh},
        LogoCase{"HigherTopDown",
                 MakeBmp(With(Blank(10, 84, 1, 2), [](BmpLayout& s) { s.topDown = true; })),
                 LogoVerdict::TooHigh},
        LogoCase{"TopDownWithin",
                 MakeBmp(With(Blank(10, 83, 1, 2), [](BmpLayout& s) { s.topDown = true; })),
                 LogoVerdict::Accepted},
        // 65600 is 64 in 16 bits: the size is compared whole.
        LogoCase{"WidthPast16Bits", MakeBmp(Blank(65600, 1, 1, 2)), LogoVerdict::TooWide},
        LogoCase{"Compressed",
                 MakeBmp(With(Blank(10, 10, 8, 256), [](BmpLayout& s) { s.compression = 1; })),
                 LogoVerdict::Compressed},
        LogoCase{"NoSignature",
                 MakeBmp(With(Blank(10, 10, 8, 256), [](BmpLayout& s) { s.signature = "MB"; })),
                 LogoVerdict::NotBitmap},
        LogoCase{"MoreThan256ColoursUsed",
                 MakeBmp(With(Blank(10, 10, 24), [](BmpLayout& s) { s.coloursUsed = 257; })),
                 LogoVerdict::TooManyColours},
        LogoCase{"TwentyFourBitsWithinTheSize", MakeBmp(Blank(100, 50, 24)),
                 LogoVerdict::TooManyColours},
        LogoCase{"SixteenBitsWithAShortTable",
                 MakeBmp(With(Blank(2, 2, 16), [](BmpLayout& s) { s.coloursUsed = 2; })),
                 LogoVerdict::TooManyColours},
        LogoCase{"NewerHeader",
                 MakeBmp(With(Blank(10, 10, 4, 16), [](BmpLayout& s) { s.infoSize = 124; })),
                 LogoVerdict::Accepted},
        LogoCase{"CoreHeaderIsNotRead",
                 MakeBmp(With(Blank(10, 10, 4, 16), [](BmpLayout& s) { s.infoSize = 12; })),
                 LogoVerdict::Unreadable},
        LogoCase{"UnknownDepth", MakeBmp(Blank(10, 10, 7)), LogoVerdict::Unreadable},
        LogoCase{"ZeroWidth", MakeBmp(Blank(0, 10, 8, 256)), LogoVerdict::Unreadable},
        LogoCase{"TruncatedInfoHeader", Cut(MakeBmp(Blank(1, 1, 24)), 40), LogoVerdict::Unreadable},
        LogoCase{"Empty", Bytes{}, LogoVerdict::Unreadable}),
    CaseName());

// A file and the exact text expected for it, so a case that fails for a different reason than
// intended is noticed.
struct WholeCase {
  std::string name;
  Bytes file;
  const char* problem;  // UTF-8; empty: whole
};

class WholeBitmapTest : public ::testing::TestWithParam<WholeCase> {};

// What goes to a phone's slot is one whole bitmap: the headers agree with
// each other and with the file's size.
TEST_P(WholeBitmapTest, Judgement) {
  // The problem comes back in code page 1250, while the expected texts in this source are UTF-8,
  // so it is converted before the comparison.
  EXPECT_EQ(Cp1250ToUtf8(WholeBitmapProblem(ExactBuffer(GetParam().file).Span())),
            GetParam().problem);
}

// Overwrites one byte of a copy; `at` must lie inside it, as the index is not checked. Offsets
// used below: 0 is the signature, 10 the low byte of the offset to the pixels, 18 and 21 the
// lowest and highest bytes of the width, 46 the low byte of the number of colours used.
Bytes Patched(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// The offset is 14 + 40 bytes of headers plus two colours of four bytes, 62 in all. The 64 rows of
// 16 bytes add 1024 bytes after it.
const Bytes kLogo = MakeBmp(Blank(101, 64, 1, 2));  // the offset is 0x3E

// Zero colours used means the full table for the depth, two entries at 1 bit, so the offset of 62
// still agrees; an offset patched to 60 does not, whichever count is given. Two spare bytes at the
// end are accepted as padding, four are not. In the last case 0x40000003 * 32 keeps only 96 in 32
// bits, hence the misleading 12 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeBitmapTest,
    ::testing::Values(
        WholeCase{"Logo", kLogo, ""},
        WholeCase{"ColoursZeroMeansTheWholeTable", Patched(kLogo, 46, 0), ""},
        WholeCase{"TopDown",
                  MakeBmp(With(Blank(10, 10, 8, 256), [](BmpLayout& s) { s.topDown = true; })), ""},
        WholeCase{"TwoBytesOfPaddingAfter", kLogo + Bytes(2, 0), ""},
        WholeCase{"V5Header",
                  MakeBmp(With(Blank(10, 10, 4, 16), [](BmpLayout& s) { s.infoSize = 124; })), ""},
        WholeCase{"OffsetEdited", Patched(kLogo, 10, 0x3C),
                  "posun k bodům nesouhlasí s hlavičkami"},
        WholeCase{"OffsetAndColoursEdited", Patched(Patched(kLogo, 10, 0x3C), 46, 0),
                  "posun k bodům nesouhlasí s hlavičkami"},
        WholeCase{"GapBeforeThePixels",
                  MakeBmp(With(Blank(10, 10, 8, 256), [](BmpLayout& s) { s.gap = 4; })),
                  "posun k bodům nesouhlasí s hlavičkami"},
        WholeCase{"MoreColoursThanTheDepth", Patched(kLogo, 46, 3), "víc barev, než tabulka pojme"},
        WholeCase{"Appended", kLogo + Bytes(4, 0), "za body jsou další bajty"},
        WholeCase{"LastRowCut", Cut(kLogo, kLogo.size() - 1), "chybí řádky bodů"},
        WholeCase{"HeaderOf64Bytes",
                  MakeBmp(With(Blank(10, 10, 4, 16), [](BmpLayout& s) { s.infoSize = 64; })),
                  "informační hlavička o 64 bajtech"},
        WholeCase{"Compressed",
                  MakeBmp(With(Blank(10, 10, 8, 256), [](BmpLayout& s) { s.compression = 1; })),
                  "komprimovaná"},
        WholeCase{"NoSignature", Patched(kLogo, 0, 'X'), "není to bitmapa"},
        // 0x40000003 pixels of 32 bits: the row length wraps to 12 bytes,
        // which the two rows of this file would match.
        WholeCase{"RowLengthPast32Bits",
                  Patched(Patched(MakeBmp(Blank(3, 2, 32)), 21, 0x40), 18, 3), "příliš velká"}),
    CaseName());

// Depths up to 8 bits have a table of 2 to the power of the depth; deeper pictures have none, so
// their count is 0. The row length follows the padding rule: 151 pixels of 1 bit take 182 / 32 = 5
// words, 20 bytes, and two pixels of 24 bits take 79 / 32 = 2 words, 8 bytes.
TEST(DibPictureTest, ColourCountAndRowLength) {
  struct Case {
    uint16_t bits;
    int32_t width;
    uint32_t colours;
    uint32_t rowLength;
  };
  for (Case c : {Case{1, 151, 2, 20}, Case{2, 3, 4, 4}, Case{4, 9, 16, 8}, Case{8, 151, 256, 152},
                 Case{16, 3, 0, 8}, Case{24, 2, 0, 8}, Case{32, 3, 0, 12}}) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, width " << c.width);
    DibPicture picture =
        ReadDibData(ExactBuffer(MakeBmp(Blank(c.width, 1, c.bits, c.colours))).Span(), false);
    EXPECT_EQ(picture.ColourCount, c.colours);
    EXPECT_EQ(picture.RowLength, c.rowLength);
    EXPECT_TRUE(picture.Valid);
    // The picture is one row high, so all its pixel data is exactly one row, padding included.
    EXPECT_EQ(picture.Rows.size(), c.rowLength);
  }
}

// Each picture is 3 x 2: top row red, green, blue; bottom row white, black,
// grey (where the depth can say so).
const Bytes kExpectedRgba = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                             255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 255};
// Entries are in file order, blue first, so {0, 0, 255, 0} is red. Their order is that of the
// expected pixels: indices 0, 1, 2 make the top row and 3, 4, 5 the bottom one.
const std::vector<Colour> kPalette = {{0, 0, 255, 0},     {0, 255, 0, 0}, {255, 0, 0, 0},
                                      {255, 255, 255, 0}, {0, 0, 0, 0},   {128, 128, 128, 0}};

// A layout with the pixels it must give. The constructor supplies the common picture as the
// default, so only depths that cannot show all six colours name their own.
struct PixelCase {
  PixelCase(std::string n, BmpLayout s, Bytes e = kExpectedRgba)
      : name(std::move(n)), layout(std::move(s)), expected(std::move(e)) {}
  std::string name;
  BmpLayout layout;
  Bytes expected;
};

// Always 3 x 2, with the top row first in `rows`. Each row must already be padded to four bytes:
// three 8-bit pixels need one more byte, three 24-bit pixels three more.
BmpLayout Pixels(uint16_t bits, std::vector<Bytes> rows, std::vector<Colour> colours = {}) {
  BmpLayout s;
  s.width = 3;
  s.height = 2;
  s.bits = bits;
  s.colours = std::move(colours);
  s.rows = std::move(rows);
  return s;
}

class DibPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(DibPixelTest, TopRowFirstRgba) {
  DibPicture picture = ReadDibData(ExactBuffer(MakeBmp(GetParam().layout)).Span(), false);
  ASSERT_TRUE(picture.Valid);
  // The alpha byte is 255 throughout, although the fourth byte of the palette entries and of the
  // 32-bit pixels is 0: that byte is not taken as transparency.
  EXPECT_EQ(DibToRgba(picture), GetParam().expected);
}

// The base of the layout variants below, all of which must still give the same pixels.
BmpLayout EightBit() {
  return Pixels(8, {{0, 1, 2, 0}, {3, 4, 5, 0}}, kPalette);
}

// Pixels are packed from the high bits down: at 4 bits 0x01, 0x20 holds indices 0, 1, 2 and a
// spare nibble; at 2 bits 0b00011000 holds 0, 1, 2 and a spare pair. At 1 bit the rows begin 101
// and 010, white and black by turns. The 2-bit table has only four entries, so its whole bottom
// row is white.
INSTANTIATE_TEST_SUITE_P(
    Cases, DibPixelTest,
    ::testing::Values(
        PixelCase{"EightBitPalette", EightBit()},
        PixelCase{"FourBitPalette", Pixels(4, {{0x01, 0x20, 0, 0}, {0x34, 0x50, 0, 0}}, kPalette)},
        PixelCase{"TwoBitPalette",
                  Pixels(2, {{0b00011000, 0, 0, 0}, {0b11111100, 0, 0, 0}},
                         {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}}),
                  Bytes(kExpectedRgba.begin(), kExpectedRgba.begin() + 12) +
                      Repeat({255, 255, 255, 255}, 3)},
        PixelCase{"OneBitPalette",
                  Pixels(1, {{0b10100000, 0, 0, 0}, {0b01000000, 0, 0, 0}},
                         {{0, 0, 0, 0}, {255, 255, 255, 0}}),
                  Repeat({255, 255, 255, 255, 0, 0, 0, 255}, 1) + Bytes{255, 255, 255, 255} +
                      Bytes{0, 0, 0, 255} + Repeat({255, 255, 255, 255, 0, 0, 0, 255}, 1)},
        PixelCase{"TwentyFourBit", Pixels(24, {{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0},
                                               {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0}})},
        PixelCase{"ThirtyTwoBit", Pixels(32, {{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0},
                                              {255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0}})},
        PixelCase{"TopDown", With(EightBit(), [](BmpLayout& s) { s.topDown = true; })},
        PixelCase{"RowsAtTheFileHeadersOffset", With(EightBit(), [](BmpLayout& s) { s.gap = 7; })},
        PixelCase{"NewerHeaderSize", With(EightBit(), [](BmpLayout& s) { s.infoSize = 124; })},
        PixelCase{"ColoursUsedGivesTheTableSize", With(EightBit(),
                                                       [](BmpLayout& s) {
                                                         // Six entries make a table of 24 bytes, far below
                                                         // the 256 entries that 8 bits allow. With the gap
                                                         // the rows do not follow it directly, so they must
                                                         // be found by the offset in the file header.
                                                         s.coloursUsed = 6;
                                                         s.gap = 8;
                                                       })}),
    CaseName());

TEST(DibPictureTest, SixteenBitsAreFiveFiveFive) {
  // Red, green, blue in 5 bits each, blue lowest; grey 16 of 31.
  auto px = [](unsigned r, unsigned g, unsigned b) {
    // Pure red is 31 << 10 = 0x7C00, stored low byte first as 00 7C; the top bit stays unused.
    unsigned v = r << 10 | g << 5 | b;
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  };
  // Three pixels take six bytes, and two zeros fill each row up to eight.
  BmpLayout s = Pixels(16, {px(31, 0, 0) + px(0, 31, 0) + px(0, 0, 31) + Bytes{0, 0},
                            px(31, 31, 31) + px(0, 0, 0) + px(16, 16, 16) + Bytes{0, 0}});
  DibPicture picture = ReadDibData(ExactBuffer(MakeBmp(s)).Span(), false);
  Bytes expected = kExpectedRgba;
  // These are the red, green and blue of the last pixel; its alpha at 23 stays 255. The other
  // colours need no change, because 31 widens to 248 | 7 = 255 and 0 stays 0.
  for (int i : {20, 21, 22}) expected[i] = 132;  // 16 << 3 | 16 >> 2
  EXPECT_EQ(DibToRgba(picture), expected);
}

TEST(DibPictureTest, MissingRowsOrCompressionGiveNoPixels) {
  Bytes file = MakeBmp(EightBit());
  // The lost byte is only the padding of the last stored row, yet that row now counts as missing.
  // The headers are intact and still read.
  file.pop_back();
  DibPicture shortFile = ReadDibData(ExactBuffer(file).Span(), false);
  EXPECT_TRUE(shortFile.HeadersRead());
  EXPECT_FALSE(shortFile.Valid);
  EXPECT_TRUE(DibToRgba(shortFile).empty());

  // Compression is reported by its own flag, and the rows are not taken as pixels although they
  // are all present.
  DibPicture compressed = ReadDibData(
      ExactBuffer(MakeBmp(With(EightBit(), [](BmpLayout& s) { s.compression = 1; }))).Span(),
      false);
  EXPECT_TRUE(compressed.Compressed);
  EXPECT_FALSE(compressed.Valid);
  EXPECT_TRUE(DibToRgba(compressed).empty());

  // The file is whole here; it is the caller's choice to read only the headers that leaves no
  // pixels to convert.
  DibPicture headerOnly = ReadDibData(ExactBuffer(MakeBmp(EightBit())).Span(), true);
  EXPECT_TRUE(headerOnly.HeadersRead());
  EXPECT_FALSE(headerOnly.Valid);
  EXPECT_TRUE(DibToRgba(headerOnly).empty());
}

TEST(DibPictureTest, ReadsFilesAndAddsTheExtension) {
  test::TempFolder folder;
  folder.Write("LOGO.BMP", MakeBmp(EightBit()));
  // The name is given without an extension and must still lead to LOGO.BMP.
  DibPicture picture = ReadDibPicture(folder.Path() + "LOGO", false);
  EXPECT_TRUE(picture.Valid);
  EXPECT_EQ(picture.Width(), 3);
  EXPECT_EQ(picture.Height(), 2u);
  EXPECT_EQ(DibToRgba(picture), kExpectedRgba);
  // With the headers alone the status tells how far the reading got, and a file that is not there
  // has a status of its own, apart from a damaged one.
  EXPECT_EQ(ReadDibPicture(folder.Path() + "LOGO", true).Status, DibReadStatus::HeadersRead);
  EXPECT_EQ(ReadDibPicture(folder.Path() + "none.bmp", true).Status, DibReadStatus::CannotOpen);
}

}  // namespace
}  // namespace kavlor
