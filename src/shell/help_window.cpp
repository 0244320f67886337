/*
 * Shows help pages in a window of its own, a text browser under a toolbar whose actions drive the
 * browser's history. Open changes the page if needed and brings the window to the front. The
 * browser's source is the only record of the current page, and Page reads it back.
 */
#include "shell/help_window.h"

#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls/pictures.h"
#include "controls/qt_text.h"

namespace kavlor {

HelpWindow::HelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this)) {
  setWindowTitle(Utf8ToQString("Nápověda – Kavlor desk"));
  setWindowIcon(ProgramIcon("KavlorDesk"));
  auto* tools = new QToolBar(this);
  QAction* back = tools->addAction(Utf8ToQString("Zpět"), browser_, &QTextBrowser::backward);
  QAction* forward = tools->addAction(Utf8ToQString("Vpřed"), browser_, &QTextBrowser::forward);
  tools->addAction(Utf8ToQString("Obsah"), browser_, &QTextBrowser::home);
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools);
  layout->addWidget(browser_);
  resize(640, 560);
  // The first page loaded is the one home() returns to, so the contents must be loaded before Open
  // can run.
  browser_->setSource(QUrl(QString::fromLatin1(kHelpContents)));
}

void HelpWindow::Open(const QUrl& page) {
  if (browser_->source() != page) browser_->setSource(page);
  show();
  raise();
  activateWindow();
}

QUrl HelpWindow::Page() const {
  return browser_->source();
}

}  // namespace kavlor
