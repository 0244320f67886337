#pragma once
// The floating window "Kontakt": the sixteen fields of the contact under the
// list's selection (the contacts table's record of a selected business
// card), or the name, VIP mark and number of an ordinary entry.
#include <QAbstractScrollArea>
#include <array>

#include "desk/app_state.h"
#include "encoding/text.h"

namespace kavlor {

struct Settings;

inline constexpr int kContactFieldCount = 16;

struct ContactField {
  Text Label;
  Text Value;
};

class ContactWindow final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // A window of its own, owned by `owner`.
  ContactWindow(QWidget* owner, AppState& state, Settings& settings);

  // Shown at InfoOrgX, InfoOrgY, InfoOrgWidth × InfoOrgHeight without
  // taking the focus; InfoVisible is set.
  void Open();
  // Stores the position into the settings (at closing and at shutdown).
  void StorePlacement();
  const std::array<ContactField, kContactFieldCount>& Fields() const { return fields_; }

  // The list's selection or rows changed: the fields are read again when the
  // contact index changed or the contacts table did.
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ReadFields();

  AppState& state_;
  Settings& settings_;
  Text shownIndex_;
  std::array<ContactField, kContactFieldCount> fields_;
};

}  // namespace kavlor
