#pragma once
// The help browser: the program's Czech manual (resources/help), with back,
// forward and contents.
#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace kavlor {

inline constexpr const char* kHelpContents = "qrc:/help/index.html";
// How to use the help itself.
inline constexpr const char* kHelpOnHelp = "qrc:/help/napoveda.html";

class HelpWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* owner);
  void Open(const QUrl& page);
  QUrl Page() const;
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace kavlor
