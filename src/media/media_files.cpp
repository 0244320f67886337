/*
 * Keeps lists of media files sorted by path, fills them from folders, and names and saves
 * downloads. List lookups go through the binary search in LowerBound, so files_ must stay sorted
 * and free of duplicate paths, which Insert ensures. Both fill functions scan with ForEachFile,
 * but a logo that is not accepted is left out, while a melody is listed along with whether it can
 * be played.
 */
#include "media/media_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "encoding/code_page_1250.h"
#include "media/dib_picture.h"
#include "media/midi_file.h"
#include "storage/atomic_file.h"
#include "storage/utilities.h"

namespace kavlor {
namespace {

bool IsSeparator(char c) {
#if defined(_WIN32)
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The index just past the last separator: 0 without one, path.size() when the path ends in one.
size_t NameStart(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) --i;
  return i;
}

// `extension` in upper case; the name's letter case does not matter.
bool HasExtension(const std::string& name, const std::string& extension) {
  return name.size() >= extension.size() &&
         UpperCaseAscii(std::string_view(name).substr(name.size() - extension.size())) == extension;
}

// Calls `visit` with the full path of each regular file of the folder whose
// name ends with `extension`.
template <typename Visit>
void ForEachFile(const std::string& folder, const std::string& extension, Visit visit) {
  // An empty folder scans "." but keeps the base empty, so `visit` then gets the bare file name.
  const std::string base = FolderPath(folder);
  std::error_code error;
  for (std::filesystem::directory_iterator it(base.empty() ? "." : base, error), end;
       !error && it != end; it.increment(error)) {
    // Kept apart from `error`, so a file whose type cannot be read is skipped without ending the
    // scan.
    std::error_code typeError;
    std::string name = it->path().filename().string();
    if (HasExtension(name, extension) && it->is_regular_file(typeError)) visit(base + name);
  }
}

// The file whole or not at all; 0 or the errno value of the failure.
int WriteDownload(const std::string& path, std::span<const uint8_t> bytes) {
  AtomicFile file;
  std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (file.Create(path) && file.Write(content) && file.Commit()) return 0;
  // 0 means success to the caller, so a failure that left no error number is reported as EIO.
  return file.Error() != 0 ? file.Error() : EIO;
}

}  // namespace

std::vector<MediaFile>::iterator MediaFileList::LowerBound(const std::string& path) {
  return std::lower_bound(files_.begin(), files_.end(), path,
                          [](const MediaFile& f, const std::string& p) { return f.Path < p; });
}

bool MediaFileList::Insert(MediaFile file) {
  auto it = LowerBound(file.Path);
  if (it != files_.end() && it->Path == file.Path) return false;
  files_.insert(it, std::move(file));
  return true;
}

void MediaFileList::Replace(MediaFile file) {
  // Insert refuses a path already listed, so the old entry has to go first.
  Remove(file.Path);
  Insert(std::move(file));
}

bool MediaFileList::Remove(const std::string& path) {
  auto it = LowerBound(path);
  if (it == files_.end() || it->Path != path) return false;
  files_.erase(it);
  return true;
}

int MediaFileList::IndexOf(const std::string& path) const {
  // The cast is needed only because LowerBound is not const; the search changes nothing.
  auto it = const_cast<MediaFileList*>(this)->LowerBound(path);
  return it != files_.end() && it->Path == path ? static_cast<int>(it - files_.begin()) : -1;
}

std::string FolderPath(std::string folder) {
  if (!folder.empty() && !IsSeparator(folder.back())) folder += '/';
  return folder;
}

void FillLogoList(MediaFileList& list, const std::string& folder) {
  ForEachFile(folder, ".BMP", [&](const std::string& path) {
    if (JudgeLogo(ReadDibPicture(path, true)) == LogoVerdict::Accepted) list.Insert({path, false});
  });
}

void FillMelodyList(MediaFileList& list, const std::string& folder) {
  // A full read: only it finds a track too long to play. Tracks are read up
  // to a bounded length, so this stays cheap.
  MidiFile file;
  ForEachFile(folder, ".MID", [&](const std::string& path) {
    ReadMidiFile(path, false, file);
    list.Insert({path, Playable(file)});
  });
}

Text EntryLabel(const std::string& path) {
  // File names are UTF-8 on the system's side; the label counts characters.
  Text name = Utf8ToCp1250(std::string_view(path).substr(NameStart(path))).substr(0, 20);
  // The cut to 20 characters comes first; the label then ends at the first dot, so "a.b.MID" gives
  // "a". Without a dot in those 20, all of them stay.
  return name.substr(0, name.find('.'));
}

std::string DownloadFileName(const std::string& folder, const Text& profileFileBase, int number,
                             const std::string& extension) {
  // A base of "profile12" with number 3 and ".BMP" gives "profile3.BMP".
  return FolderPath(folder) + profileFileBase.substr(0, 7) + std::to_string(number) + extension;
}

SavedDownload SaveDownload(std::string& folder, const std::string& programDir,
                           const Text& profileFileBase, int number, const std::string& extension,
                           std::span<const uint8_t> bytes) {
  SavedDownload saved;
  saved.Path = DownloadFileName(folder, profileFileBase, number, extension);
  int error = WriteDownload(saved.Path, bytes);
  // Only a missing folder, or a path part that is not a folder, leads to a second try in
  // `programDir`. `folder` is the caller's own string, so it keeps the new value even if that try
  // fails too. Other errors are not retried.
  if (error == ENOENT || error == ENOTDIR) {
    folder = programDir;
    saved.Path = DownloadFileName(folder, profileFileBase, number, extension);
    error = WriteDownload(saved.Path, bytes);
  }
  // Path names the last file tried, even when Written is false.
  saved.Written = error == 0;
  return saved;
}

}  // namespace kavlor
