#pragma once
// The modal questions the frame asks: message boxes and the colour and font
// choosers. Tests put their answers here instead of a person's.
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
};

// Qt's own message box and choosers.
class QtDialogs final : public UserDialogs {
 public:
  int MessageBox(QWidget* owner, BoxIcon icon, BoxButtons buttons, const QString& caption,
                 const QString& text) override;
  std::optional<QColor> ChooseColor(QWidget* owner, const QColor& current) override;
  std::optional<QFont> ChooseFont(QWidget* owner, const QFont* current) override;
};

}  // namespace kavlor
