// The contact window: the fields of the selected contact or entry, following
// the selection, and its place and visibility kept across starts.
#include <gtest/gtest.h>

#include <QTimerEvent>

#include "gui_helpers.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

class ContactWindowTest : public ViewsTest {
 protected:
  // "label=value" of every field that has a value.
  std::vector<std::string> Filled() const {
    std::vector<std::string> out;
    for (const ContactField& field : window->Contacts()->Fields()) {
      if (!field.Value.empty()) out.push_back(Cp1250ToUtf8(field.Label + "=" + field.Value));
    }
    return out;
  }
  void Select(const std::string& name) {
    ListWindow* list = window->List();
    const auto& rows = list->Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].Kind != RowKind::Item || Cp1250ToUtf8(rows[r].Text3) != name) continue;
      list->ScrollTo(0, static_cast<int>(r));
      window->State().SelectionRow = kNoSelection;  // a click on window row 0 would clear
      Press(list->viewport(), {100, list->LineHeight() / 2});
      return;
    }
    ADD_FAILURE() << "no row " << name;
  }
};

TEST_F(ContactWindowTest, ShowsTheSelectedContactsRecordOrTheEntrysNameMarkAndNumber) {
  window->Dispatch(Command::ShowPhonePhonebook);  // the local list takes the phone's cards
  window->Dispatch(Command::ContactWindow);
  ASSERT_NE(window->Contacts(), nullptr);
  EXPECT_EQ(window->Contacts()->windowTitle(), QStringLiteral("Kontakt"));
  EXPECT_TRUE(window->MenuAction(Command::ContactWindow)->isChecked());
  // The card has no display name: the list names it by its name parts.
  const std::vector<std::string> jiri = {"Příjmení=Šťastný",
                                         "Křestní jméno=Jiří",
                                         "Firma=Žluťoučký kůň s.r.o.",
                                         "Skupina=VIP",
                                         "Mobil=+420602000002",
                                         "Telefon práce=+420541000002",
                                         "Fax=+420541000003",
                                         "URL=http://example.cz/",
                                         "Ulice=Hlavní 12",
                                         "Město=Brno",
                                         "PSČ=60200",
                                         "Země=Česká republika",
                                         "Datum a čas revize=16.10.2002 10:15:00"};
  Select("Šťastný Jiří");  // from the phone's cards
  EXPECT_EQ(Filled(), jiri);

  window->Dispatch(Command::ShowLocalPhonebook);
  Select("Šťastný Jiří");  // from the contacts table
  EXPECT_EQ(Filled(), jiri);
  Select("Maminka");
  EXPECT_EQ(Filled(), (std::vector<std::string>{"Zobrazované jméno=Maminka", "Skupina=VIP",
                                                "Mobil=+420777000111"}));
  Select("Kredit");
  EXPECT_EQ(Filled(), (std::vector<std::string>{"Zobrazované jméno=Kredit", "Mobil=*100#"}));
}

TEST_F(ContactWindowTest, ClosingItKeepsItsPlaceAndItStaysClosedAtTheNextStart) {
  window->Dispatch(Command::ContactWindow);
  ContactWindow* contacts = window->Contacts();
  ASSERT_NE(contacts, nullptr);
  EXPECT_TRUE(settings.InfoVisible);
  contacts->move(120, 80);
  contacts->resize(230, 500);
  window->Dispatch(Command::ContactWindow);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->Contacts(), nullptr);
  EXPECT_FALSE(window->MenuAction(Command::ContactWindow)->isChecked());
  EXPECT_FALSE(settings.InfoVisible);
  EXPECT_EQ(settings.InfoOrgWidth, 230);
  EXPECT_EQ(settings.InfoOrgHeight, 500);

  QTimerEvent tick(window->TimerId());
  QCoreApplication::sendEvent(window.get(), &tick);
  EXPECT_EQ(window->Contacts(), nullptr);
}

TEST_F(ContactWindowTest, OpensOnTheFirstTickWhenItWasOpenAtShutdown) {
  ASSERT_TRUE(settings.InfoVisible);
  QTimerEvent tick(window->TimerId());
  QCoreApplication::sendEvent(window.get(), &tick);
  ASSERT_NE(window->Contacts(), nullptr);
  QCoreApplication::sendEvent(window.get(), &tick);
  EXPECT_NE(window->Contacts(), nullptr);
  // Open at shutdown: it opens again next time, where it was.
  window->Contacts()->move(300, 40);
  window->close();
  EXPECT_TRUE(settings.InfoVisible);
  EXPECT_EQ(settings.InfoOrgX, 300);
}

}  // namespace
}  // namespace kavlor
