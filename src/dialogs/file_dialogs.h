#pragma once
// The open and save dialogs of the program, by kind: each kind fixes the
// filter, the title and how the given path is used. Paths are the file
// system's bytes and are never cut.
#include <QString>
#include <string>

class QWidget;

namespace kavlor {

class UserDialogs;

enum class FileKind {
  Logos = 0,            // open: a folder of *.BMP
  Melodies = 1,         // open: a folder of *.MID
  LocalPhonebooks = 3,  // open: a local phonebook file
  Cards = 4,            // vCards
  Csv = 5,              // save: a comma-separated export
};

// Whether an existing file chosen in the save dialog is replaced or added to.
enum class ExistingFile { Replace, Append };

struct FileRequest;
// The dialog a kind shows for `path`.
FileRequest OpenFileRequest(FileKind kind, const std::string& path);
FileRequest SaveFileRequest(FileKind kind, const std::string& path);

// True on OK, with `path` the chosen file (for logos and melodies its folder,
// ending in "/"); Cancel leaves `path` as it was.
bool OpenFileDialog(UserDialogs& dialogs, QWidget* owner, FileKind kind, std::string& path);
// As above; when the chosen file exists the user is asked whether to replace
// it (or to append to it), and No counts as Cancel.
bool SaveFileDialog(UserDialogs& dialogs, QWidget* owner, FileKind kind, std::string& path,
                    ExistingFile existing = ExistingFile::Replace);

}  // namespace kavlor
