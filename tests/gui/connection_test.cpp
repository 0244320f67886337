// Connecting and disconnecting from the frame, over a real pseudo-terminal
// to the simulated phone, with the fake clock.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "controls/status_bar.h"
#include "controls/toolbar.h"
#include "encoding/code_page_1250.h"
#include "frame_fixture.h"
#include "gui_helpers.h"
#include "sim/phone_sim.h"

namespace kavlor {
namespace {

using FrameConnectionTest = PhoneFrameTest;

// The click takes the whole way from the mouse to the link, while the second half dispatches the
// same command directly.
TEST_F(FrameConnectionTest, ThePlugButtonConnectsAndDisconnects) {
  window->resize(700, 400);
  window->show();
  QCoreApplication::processEvents();
  Toolbar* toolbar = window->ToolBarWidget();
  const BarRect& plug = toolbar->Items()[1].rect;
  QPoint centre((plug.left + plug.right) / 2, (plug.top + plug.bottom) / 2);

  // Press and release are handled at once, but the command they cause is posted to the window, so
  // nothing connects until sendPostedEvents delivers it.
  Press(toolbar, centre);
  Release(toolbar, centre);
  QCoreApplication::sendPostedEvents(window.get());
  EXPECT_TRUE(link.Connected);
  EXPECT_EQ(window->Status()->PaneText(4), Utf8ToCp1250("Připojeno"));
  EXPECT_TRUE(dialogs.Boxes.empty());
  // No event loop runs here, so the connect window's deferred delete has to be delivered by hand
  // before its pointer can be expected to be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->ConnectWindow(), nullptr);
  ASSERT_FALSE(phone.Commands().empty());
  EXPECT_EQ(phone.Commands().front(), "AT");

  // Connect acts as a toggle: with the link up, the same command disconnects.
  window->Dispatch(Command::Connect);
  EXPECT_FALSE(link.Connected);
  EXPECT_EQ(window->Status()->PaneText(4), Utf8ToCp1250("Odpojeno"));
}

// While the phone is searched for, input is swallowed, except Escape,
// which gives the search up.
TEST_F(FrameConnectionTest, EscapeGivesTheSearchUpAndOtherInputIsDropped) {
  phone.ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = true; });
  window->resize(700, 400);
  window->show();
  QCoreApplication::processEvents();
  Toolbar* toolbar = window->ToolBarWidget();
  const BarRect& about = toolbar->Items()[0].rect;
  QPointF at(about.left + 5, about.top + 5);
  // Both events are posted, not sent, so they wait in the queue until the search started by
  // Dispatch processes events. Sent directly, the press would reach the toolbar before any search
  // had begun. The queue owns the posted events and deletes them.
  QCoreApplication::postEvent(
      toolbar, new QMouseEvent(QEvent::MouseButtonPress, at, at, toolbar->mapToGlobal(at),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(window->List()->viewport(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  window->Dispatch(Command::Connect);
  EXPECT_FALSE(link.Connected);
  EXPECT_FALSE(toolbar->Items()[0].pressed);
  // Escape has to end the search early, after two commands at the most.
  EXPECT_LE(phone.Commands().size(), 2u);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].caption, QString::fromUtf8("Chyba"));
  EXPECT_EQ(dialogs.Boxes[0].text, QString::fromUtf8("Modem nebyl nalezen"));
  EXPECT_EQ(dialogs.Boxes[0].icon, BoxIcon::Stop);
  // A failed attempt is not repeated by itself; the command tries again.
  EXPECT_FALSE(link.EnsureConnected());
  phone.ChangeSwitches([](phonesim::Switches& s) { s.NoAnswer = false; });
  window->Dispatch(Command::Connect);
  EXPECT_TRUE(link.Connected);
}

}  // namespace
}  // namespace kavlor
