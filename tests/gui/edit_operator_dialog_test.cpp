// "Vložení a úprava pref. operátora" driven through its widgets.
#include "dialogs/edit_operator_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "dialog_driver.h"
#include "services/networks.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

TEST_F(ViewsTest, OperatorDialogWantsAFiveDigitCodeAndAsksBeforeOverwriting) {
  window->Dispatch(Command::ShowNetworks);
  ASSERT_TRUE(window->State().Networks.Preferred);
  NetworkList& preferred = *window->State().Networks.Preferred;
  const size_t before = preferred.size();
  ASSERT_GT(before, 0u);
  const int taken = preferred[0].Status;
  const size_t sentBefore = phone.Commands().size();
  WhenOpen("PrefOperDialog", [&](QDialog& dialog) {
    auto* label = Find<QComboBox>(dialog, "operatorChoice");
    Type(label->lineEdit(), Q("Síť 2300 nebo 230011"));
    ClickButton(dialog, QDialogButtonBox::Ok);  // no run of exactly five digits
    EXPECT_TRUE(dialog.isVisible());
    label->lineEdit()->clear();
    Type(label->lineEdit(), Q("Moje síť 26201"));
    Type(Find<QLineEdit>(dialog, "operatorIndex"), QString::number(taken));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::NewItem);
  ASSERT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_EQ(dialogs.Boxes[0].text, Q("Název musí obsahovat pětimístné číslo sítě!"));
  EXPECT_EQ(dialogs.Boxes[1].text, Q("Chcete přepsat existující položku?"));
  EXPECT_EQ(preferred.size(), before);
  EXPECT_EQ(FindPreferred(preferred, taken)->Code, 26201);
  // The list reaches the phone only with the sending of the operators.
  EXPECT_EQ(phone.Commands().size(), sentBefore);
}

}  // namespace
}  // namespace kavlor
