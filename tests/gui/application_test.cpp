// The desktop conventions of the program: Qt's standard dialogs in Czech,
// the first window on the screen.
#include "shell/application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QScreen>
#include <QTimer>

#include "controls/status_bar.h"
#include "frame_fixture.h"
#include "shell/user_dialogs.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

TEST(QtTranslations, TheColourDialogSpeaksCzech) {
  ASSERT_TRUE(LoadQtTranslations()) << "Qt's translations (qt6-translations-l10n) are missing";
  QStringList buttons;
  QString title;
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QColorDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      title = dialog->windowTitle();
      for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
        buttons << button->text();
      dialog->reject();
    }
  });
  QtDialogs dialogs;
  EXPECT_FALSE(dialogs.ChooseColor(nullptr, Qt::red));
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("Zrušit"))) << buttons.join('|').toStdString();
  EXPECT_FALSE(buttons.contains(QStringLiteral("Cancel")));
  EXPECT_NE(title, QStringLiteral("Select Color"));
}

// Settings written on a larger screen (or at a smaller scale): the whole
// window, status bar included, still opens on the screen.
class LargeStoredWindow : public FrameTest {
 protected:
  void SetUp() override {
    settings.OrgX = 300;
    settings.OrgY = 200;
    settings.OrgWidth = 2560;
    settings.OrgHeight = 1920;
    window->SetUp();
  }
};

TEST_F(LargeStoredWindow, OpensWithinTheScreen) {
  window->show();
  QCoreApplication::processEvents();
  const QRect screen = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(screen.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  StatusBar* status = window->Status();
  EXPECT_TRUE(screen.contains(status->mapToGlobal(QPoint(0, status->height() - 1))));
}

// What a close stores is where the next start puts the window, maximised or
// not: the window never creeps by its frame.
struct Closing {
  const char* name;
  bool maximised;
};

class PlacementRoundTrip : public FrameTest, public testing::WithParamInterface<Closing> {};

TEST_P(PlacementRoundTrip, StoredPlacementIsThePlacementTaken) {
  settings.OrgX = 100;
  settings.OrgY = 80;
  settings.OrgWidth = 300;
  settings.OrgHeight = 200;
  window->SetUp();
  window->show();
  QCoreApplication::processEvents();
  if (GetParam().maximised) {
    window->showMaximized();
    QCoreApplication::processEvents();
  }
  window->StorePlacement();
  EXPECT_EQ(QRect(settings.OrgX, settings.OrgY, settings.OrgWidth, settings.OrgHeight),
            QRect(100, 80, 300, 200));
}

INSTANTIATE_TEST_SUITE_P(States, PlacementRoundTrip,
                         testing::Values(Closing{"Normal", false}, Closing{"Maximised", true}),
                         CaseName());

}  // namespace
}  // namespace kavlor
