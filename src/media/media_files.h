#pragma once
// The files of the logo and melody windows: the sorted list of a folder's
// files, which files it takes, how an entry is labelled, and where a logo or
// melody read from the phone is saved.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "encoding/text.h"

namespace kavlor {

struct MediaFile {
  std::string Path;       // full path
  bool Playable = false;  // melodies only
};

// Ordered by path, byte by byte; a path is never held twice.
class MediaFileList {
 public:
  // False (and nothing changes) when the path is already held.
  bool Insert(MediaFile file);
  // Removes an entry with the same path first.
  void Replace(MediaFile file);
  bool Remove(const std::string& path);
  // -1 when absent.
  int IndexOf(const std::string& path) const;
  void Clear() { files_.clear(); }
  int Count() const { return static_cast<int>(files_.size()); }
  const MediaFile& operator[](int index) const { return files_[static_cast<size_t>(index)]; }
  auto begin() const { return files_.begin(); }
  auto end() const { return files_.end(); }

 private:
  std::vector<MediaFile>::iterator LowerBound(const std::string& path);
  std::vector<MediaFile> files_;
};

// The folder with a path separator at its end.
std::string FolderPath(std::string folder);

// Fills the list with the folder's ".BMP" files (letter case ignored, hidden
// files included) that JudgeLogo accepts.
void FillLogoList(MediaFileList& list, const std::string& folder);
// Fills the list with the folder's ".MID" files, each playable when its
// header says so (a header-only reading).
void FillMelodyList(MediaFileList& list, const std::string& folder);

// The file name without its folder (UTF-8, as the system gives it), its
// first 20 characters in code page 1250, cut before its first ".".
Text EntryLabel(const std::string& path);

// folder + the first 7 characters of the profile's file base + the number in
// decimal + extension: "KAVLORD3.BMP" for slot 3 of the default profile.
std::string DownloadFileName(const std::string& folder, const Text& profileFileBase, int number,
                             const std::string& extension);

struct SavedDownload {
  std::string Path;  // the entry that joins the list, written or not
  bool Written = false;
};

// Saves bytes read from the phone under DownloadFileName in `folder`. When
// that folder does not exist, `folder` becomes `programDir` and the file is
// made there (two tries in all).
SavedDownload SaveDownload(std::string& folder, const std::string& programDir,
                           const Text& profileFileBase, int number, const std::string& extension,
                           std::span<const uint8_t> bytes);

}  // namespace kavlor
