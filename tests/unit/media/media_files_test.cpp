/*
 * Checks the lists of logos and melodies found in a folder, the labels shown for their entries,
 * and the saving of downloads. The fill functions scan a folder into a MediaFileList, which keeps
 * its entries sorted and unique by path. Logos that fail the checks are left out, whereas melodies
 * stay listed and are marked as playable or not. The tests write real files into temporary folders
 * that they create themselves.
 */
#include "media/media_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "encoding/code_page_1250.h"
#include "media_fixtures.h"

namespace kavlor {
namespace {

using test::Bytes;
using test::MakeBmp;
using test::TempFolder;

// One bit per pixel with black and white entries, so the size alone decides whether the logo is
// accepted. A width of 151 gives 182 / 32 = 5 groups, or 20 bytes a row.
test::BmpLayout Logo(int32_t width, int32_t height) {
  test::BmpLayout s;
  s.width = width;
  s.height = height;
  s.bits = 1;
  s.colours = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  s.rows.assign(static_cast<size_t>(height),
                Bytes((static_cast<uint32_t>(width) + 31) / 32 * 4, 0));
  return s;
}

// Drops the folder part, which differs from run to run.
std::vector<std::string> Names(const MediaFileList& list) {
  std::vector<std::string> names;
  for (const MediaFile& f : list)
    names.push_back(std::filesystem::path(f.Path).filename().string());
  return names;
}

TEST(MediaFileListTest, SortedByPathBytesAndNeverTwice) {
  MediaFileList list;
  EXPECT_TRUE(list.Insert({"/b/x.bmp", false}));
  EXPECT_TRUE(list.Insert({"/B/x.bmp", false}));
  EXPECT_TRUE(list.Insert({"/a/z.bmp", false}));
  // A path already present is refused and its entry left as it was, so Playable is still false
  // below; changing it takes Replace.
  EXPECT_FALSE(list.Insert({"/b/x.bmp", true}));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0].Path, "/B/x.bmp");  // upper case sorts first, byte by byte
  EXPECT_EQ(list[1].Path, "/a/z.bmp");
  EXPECT_FALSE(list[2].Playable);

  list.Replace({"/b/x.bmp", true});
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list[list.IndexOf("/b/x.bmp")].Playable);
  EXPECT_TRUE(list.Remove("/a/z.bmp"));
  EXPECT_FALSE(list.Remove("/a/z.bmp"));
  EXPECT_EQ(list.IndexOf("/a/z.bmp"), -1);
}

TEST(MediaFilesTest, LogoListTakesOnlyAcceptableBitmaps) {
  TempFolder folder;
  folder.Write("ok.BMP", MakeBmp(Logo(151, 83)));
  folder.Write("lower.bmp", MakeBmp(Logo(10, 10)));
  folder.Write(".hidden.bmp", MakeBmp(Logo(10, 10)));
  folder.Write("wide.bmp", MakeBmp(Logo(152, 10)));
  folder.Write("high.bmp", MakeBmp(Logo(10, 84)));
  folder.Write("text.bmp", test::TextBytes("not a bitmap"));
  folder.Write("other.png", MakeBmp(Logo(10, 10)));
  // A folder whose name ends in .bmp must not be taken for a file.
  std::filesystem::create_directory(folder.Path() + "dir.bmp");
  std::string readOnly = folder.Write("readonly.bmp", MakeBmp(Logo(10, 10)));
  chmod(readOnly.c_str(), 0444);

  MediaFileList list;
  FillLogoList(list, folder.Path());
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{".hidden.bmp", "lower.bmp", "ok.BMP", "readonly.bmp"}));
  EXPECT_EQ(list[0].Path, folder.Path() + ".hidden.bmp");

  // A folder given without its separator, and one that does not exist.
  MediaFileList again;
  // Cuts the separator that Path() ends with; the same four files must be found.
  FillLogoList(again, folder.Path().substr(0, folder.Path().size() - 1));
  EXPECT_EQ(again.Count(), 4);
  MediaFileList none;
  FillLogoList(none, folder.Path() + "missing/");
  EXPECT_EQ(none.Count(), 0);
}

TEST(MediaFilesTest, MelodyListMarksPlayableFiles) {
  using test::operator+;
  TempFolder folder;
  folder.Write("zero.mid", test::SingleTrack(test::EndOfTrack()));
  // The header announces two tracks but one track chunk follows.
  folder.Write("two.MID", test::HeaderChunk(1, 2, 96) + test::Chunk("MTrk", test::EndOfTrack()));
  folder.Write("junk.mid", test::TextBytes("junk"));
  MediaFileList list;
  FillMelodyList(list, folder.Path());
  ASSERT_EQ(Names(list), (std::vector<std::string>{"junk.mid", "two.MID", "zero.mid"}));
  EXPECT_FALSE(list[0].Playable);
  EXPECT_FALSE(list[1].Playable);
  EXPECT_TRUE(list[2].Playable);
}

TEST(MediaFilesTest, EntryLabels) {
  // The label ends at the first dot of the file name, not at the last. Dots in folder names do not
  // count, and a name that starts with a dot gives an empty label.
  EXPECT_EQ(EntryLabel("/logos/A.B.BMP"), "A");
  EXPECT_EQ(EntryLabel("/logos/KAVLORD3.BMP"), "KAVLORD3");
  // Labels hold at most 20 characters: the 26 letters are cut after t, while 19 letters stay
  // whole.
  EXPECT_EQ(EntryLabel("/logos/abcdefghijklmnopqrstuvwxyz.bmp"), "abcdefghijklmnopqrst");
  EXPECT_EQ(EntryLabel("/logos/abcdefghijklmnopqrs.bmp"), "abcdefghijklmnopqrs");
  EXPECT_EQ(EntryLabel("plain"), "plain");
  // The label is in code page 1250, one byte per letter, so the cut falls after 20 letters.
  // Cutting UTF-8 at 20 bytes would come sooner and could split a letter.
  EXPECT_EQ(Cp1250ToUtf8(EntryLabel("/loga/Žluťoučký kůň úpěl ďábelské ódy.bmp")),
            "Žluťoučký kůň úpěl ď");
  EXPECT_EQ(EntryLabel("/a.dir/.bmp"), "");
}

TEST(MediaFilesTest, DownloadNames) {
  // The number replaces the eighth letter of KAVLORDE, so the name stays eight long; AB has room
  // and gets 12 appended.
  EXPECT_EQ(DownloadFileName("/logos/", "KAVLORDE", 3, ".BMP"), "/logos/KAVLORD3.BMP");
  EXPECT_EQ(DownloadFileName("/tunes", "AB", 12, ".MID"), "/tunes/AB12.MID");
}

TEST(MediaFilesTest, DownloadReplacesAndFallsBackToTheProgramFolder) {
  TempFolder programDir;
  TempFolder logos;
  const Bytes first = {1, 2, 3};
  const Bytes second = {4, 5};

  std::string folder = logos.Path();
  SavedDownload saved = SaveDownload(folder, programDir.Path(), "KAVLORDE", 3, ".BMP", first);
  EXPECT_TRUE(saved.Written);
  EXPECT_EQ(saved.Path, logos.Path() + "KAVLORD3.BMP");
  // The same name is written again with fewer bytes, so the old content must be replaced as a
  // whole.
  saved = SaveDownload(folder, programDir.Path(), "KAVLORDE", 3, ".BMP", second);
  EXPECT_EQ(test::ReadAll(saved.Path), second);
  EXPECT_EQ(folder, logos.Path());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(logos.Path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left

  folder = logos.Path() + "gone/";
  // The folder argument is also an output: when it cannot be written to, SaveDownload sets it to
  // the program folder, and the caller's later saves go there.
  saved = SaveDownload(folder, programDir.Path(), "KAVLORDE", 3, ".BMP", first);
  EXPECT_TRUE(saved.Written);
  EXPECT_EQ(folder, programDir.Path());
  EXPECT_EQ(saved.Path, programDir.Path() + "KAVLORD3.BMP");
  EXPECT_EQ(test::ReadAll(saved.Path), first);

  // When the program folder is gone too, nothing is written but the entry is named.
  folder = logos.Path() + "gone/";
  saved = SaveDownload(folder, programDir.Path() + "gone/", "KAVLORDE", 4, ".BMP", first);
  EXPECT_FALSE(saved.Written);
  EXPECT_EQ(saved.Path, programDir.Path() + "gone/KAVLORD4.BMP");
}

}  // namespace
}  // namespace kavlor
