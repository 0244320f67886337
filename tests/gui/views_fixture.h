#pragma once
// The main window against the simulated phone on a pseudo-terminal, and the
// rows of its current view as text.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <string>
#include <vector>

#include "encoding/code_page_1250.h"
#include "frame_fixture.h"
#include "sim/phone_sim.h"

namespace kavlor {

inline QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// A check box is switched from the keyboard: a wide box takes clicks only
// on its own label.
inline void Toggle(QCheckBox* box) {
  QTest::keyClick(box, Qt::Key_Space);
}

// An entry of `memory` with a Czech name (UTF-8 here).
inline PhonebookEntry MakeEntry(int memory, int index, std::string_view name, Text number) {
  PhonebookEntry entry;
  entry.Memory = static_cast<uint8_t>(memory);
  entry.Index = static_cast<int16_t>(index);
  entry.Name = Utf8ToCp1250(name);
  entry.Number = std::move(number);
  return entry;
}

class ViewsTest : public FrameTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(phone.Start()) << phone.Error();
    window->SetDeviceOverride(phone.DevicePath());
    window->resize(800, 600);
    window->show();
    QCoreApplication::processEvents();
  }

  // The local phonebook file as it is on disk, in UTF-8.
  std::string LocalFile(const std::string& suffix = "") const {
    QFile file(QString::fromStdString(settings.LocalPhoneDir + suffix));
    if (!file.open(QIODevice::ReadOnly)) return "(none)";
    return Cp1250ToUtf8(file.readAll().toStdString());
  }
  // Replaces the local phonebook file (code page 1250) and reloads.
  void WriteLocalFile(const std::string& utf8) {
    window->State().Local.reset();  // nothing of the old list is saved over it
    QFile file(QString::fromStdString(settings.LocalPhoneDir));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Utf8ToCp1250(utf8).c_str());
    file.close();
    window->Reload();
  }

  // Item rows as "number|picture|text3|text4|picture5 text5|(n6)text6",
  // wrapped rows as "~text", skipped rows as "".
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (const ViewRow& row : window->List()->Rows()) {
      switch (row.Kind) {
        case RowKind::Skipped:
          out.emplace_back();
          break;
        case RowKind::Wrapped:
          out.push_back("~" + Cp1250ToUtf8(row.Text3));
          break;
        case RowKind::Item:
          out.push_back(std::to_string(row.Number) + "|" + std::string(row.Picture) + "|" +
                        Cp1250ToUtf8(row.Text3) + "|" + Cp1250ToUtf8(row.Text4) + "|" +
                        std::string(row.Picture5) + " " + Cp1250ToUtf8(row.Text5) + "|(" +
                        std::to_string(row.Number6) + ")" + Cp1250ToUtf8(row.Text6));
          break;
      }
    }
    return out;
  }
  // The sent commands that start with `prefix`.
  std::vector<std::string> Sent(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& command : phone.Commands()) {
      if (command.starts_with(prefix)) out.push_back(command);
    }
    return out;
  }

  phonesim::PtyPhone phone;
};

}  // namespace kavlor
