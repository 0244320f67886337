#pragma once
// The modal questions the frame asks: message boxes, the colour and font
// choosers and the file dialogs. Tests put their answers here instead of a
// person's.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class QWidget;

namespace kavlor {

enum class BoxIcon { Information, Question, Stop };
enum class BoxButtons { Ok, OkCancel };
inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;

// What a file dialog shows; the dialog itself never asks about replacing.
struct FileRequest {
  bool Save = false;
  QString Title;
  QString Filter;     // "Description (*.csv *.CSV)"
  QString Directory;  // the folder it opens in
  QString FileName;   // preselected in that folder; may be empty
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // kButtonOk or kButtonCancel.
  virtual int MessageBox(QWidget* owner, BoxIcon icon, BoxButtons buttons, const QString& caption,
                         const QString& text) = 0;
  // Nothing on Cancel.
  virtual std::optional<QColor> ChooseColor(QWidget* owner, const QColor& current) = 0;
  virtual std::optional<QFont> ChooseFont(QWidget* owner, const QFont* current) = 0;
  // An existing file picked in `folder` (filter as "Logo (*.BMP)"); nothing
  // on Cancel.
  virtual std::optional<QString> OpenFile(QWidget* owner, const QString& caption,
                                          const QString& folder, const QString& filter);
  // The chosen full path; nothing on Cancel.
  virtual std::optional<QString> ChooseFile(QWidget* owner, const FileRequest& request) = 0;
};

// Qt's own message box and choosers.
class QtDialogs final : public UserDialogs {
 public:
  int MessageBox(QWidget* owner, BoxIcon icon, BoxButtons buttons, const QString& caption,
                 const QString& text) override;
  std::optional<QColor> ChooseColor(QWidget* owner, const QColor& current) override;
  std::optional<QFont> ChooseFont(QWidget* owner, const QFont* current) override;
  std::optional<QString> ChooseFile(QWidget* owner, const FileRequest& request) override;
};

}  // namespace kavlor
