/*
 * Builds the request for an open or save dialog from a file kind and a path, lets UserDialogs show
 * it, and writes the choice back into the caller's path. Opening and saving share the filter texts
 * and the conversion between path bytes and Qt strings. The path is assigned last, after each
 * check that can end the call with false.
 */
#include "dialogs/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controls/qt_text.h"
#include "shell/user_dialogs.h"
#include "texts/message_texts.h"

namespace kavlor {
namespace {

// Counts characters of the file name shown in the title; the request itself keeps the full name.
constexpr int kTitleNameLength = 20;

// Filter and Title are message numbers; Pattern is the bare extension, to which Filter() adds the
// star and dot.
struct KindTexts {
  int Filter;
  int Title;
  const char* Pattern;
};

KindTexts TextsOf(FileKind kind) {
  switch (kind) {
    case FileKind::Logos:
      return {61, 62, "bmp"};
    case FileKind::Melodies:
      return {63, 64, "mid"};
    case FileKind::LocalPhonebooks:
      return {65, 66, "csv"};
    case FileKind::Cards:
      return {132, 131, "vcf"};
    case FileKind::Csv:
      return {128, 129, "csv"};
  }
  // Reached only by a value outside the enumerators, which is then treated as Csv.
  return {128, 129, "csv"};
}

// Qt reads the patterns from the parentheses; both cases are listed so that
// ".bmp" and ".BMP" show wherever the file system tells case apart.
QString Filter(FileKind kind) {
  // For Logos, message 61 is followed by " (*.bmp *.BMP)".
  const KindTexts texts = TextsOf(kind);
  const QString lower = QStringLiteral("*.") + QLatin1String(texts.Pattern);
  return ToQString(MessageText(texts.Filter)) + QStringLiteral(" (") + lower + QLatin1Char(' ') +
         lower.toUpper() + QLatin1Char(')');
}

// FromPath and ToPath are a pair: the bytes are decoded and encoded with Qt's file name rules, not
// with the code page used for the program's texts.
QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

FileRequest OpenFileRequest(FileKind kind, const std::string& path) {
  FileRequest request;
  request.Filter = Filter(kind);
  request.Title = ToQString(MessageText(TextsOf(kind).Title));
  const QString given = FromPath(path);
  // Only this kind takes the path as a file: "books/home.csv" gives the directory "books" and the
  // name "home.csv". A path ending in "/" has no file name, so the title stays without
  // parentheses. The other kinds pass the whole path as the directory.
  if (kind == FileKind::LocalPhonebooks) {
    const QFileInfo file(given);
    request.Directory = file.path();
    request.FileName = file.fileName();
    if (!request.FileName.isEmpty()) {
      request.Title +=
          QStringLiteral(" (") + request.FileName.left(kTitleNameLength) + QLatin1Char(')');
    }
  } else {
    request.Directory = given;
  }
  return request;
}

FileRequest SaveFileRequest(FileKind kind, const std::string& path) {
  FileRequest request;
  request.Save = true;
  // Cards keep their own filter; every other kind is saved with the Csv one. The title below is
  // the same for both.
  request.Filter = Filter(kind == FileKind::Cards ? kind : FileKind::Csv);
  request.Title = ToQString(MessageText(129));
  request.Directory = FromPath(path);
  return request;
}

bool OpenFileDialog(UserDialogs& dialogs, QWidget* owner, FileKind kind, std::string& path) {
  const std::optional<QString> chosen = dialogs.ChooseFile(owner, OpenFileRequest(kind, path));
  if (!chosen || chosen->isEmpty()) return false;
  if (kind == FileKind::Logos || kind == FileKind::Melodies) {
    // These callers keep a folder, not a file.
    path = ToPath(QFileInfo(*chosen).absolutePath() + QLatin1Char('/'));
  } else {
    path = ToPath(*chosen);
  }
  return true;
}

bool SaveFileDialog(UserDialogs& dialogs, QWidget* owner, FileKind kind, std::string& path,
                    ExistingFile existing) {
  const std::optional<QString> chosen = dialogs.ChooseFile(owner, SaveFileRequest(kind, path));
  if (!chosen || chosen->isEmpty()) return false;
  const QFileInfo file(*chosen);
  // The question is asked here and nothing is written: the caller carries out the replacing or
  // appending. The wording must therefore agree with what the caller does, which is why it passes
  // `existing`.
  if (file.exists()) {
    const QString name = QDir::toNativeSeparators(file.fileName());
    const QString question =
        existing == ExistingFile::Append
            ? QStringLiteral("Soubor %1 už existuje.\nNové řádky se připojí na jeho konec.")
                  .arg(name)
            : QStringLiteral("Soubor %1 už existuje.\nMá se nahradit?").arg(name);
    if (dialogs.MessageBox(owner, BoxIcon::Question, BoxButtons::OkCancel,
                           ToQString(MessageText(129)), question) != kButtonOk) {
      return false;
    }
  }
  path = ToPath(*chosen);
  return true;
}

}  // namespace kavlor
