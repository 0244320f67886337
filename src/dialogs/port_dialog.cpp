// "Parametry komunikace": the port or device and the speed of the link.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <filesystem>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/settings_dialogs.h"
#include "link/phone_link.h"
#include "link/serial_devices.h"
#include "services/device_probe.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "storage/settings.h"
#include "ui_dl_setupdialog.h"

namespace kavlor {
namespace {

constexpr int kSpeeds[] = {9600, 19200, 38400, 57600, 115200};
constexpr int kDefaultSpeed = 19200;

bool SameDevice(const std::string& a, const std::string& b) {
  std::error_code ec;
  auto canonical = [&ec](const std::string& path) {
    auto resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path) : resolved;
  };
  return !a.empty() && canonical(a) == canonical(b);
}

QString ProbeReport(const DeviceProbe& probe) {
  if (probe.OpenResult != kOpenOk) return ToQString(PortErrorText(probe.OpenResult));
  if (!probe.Phone) return Utf8ToQString("Na zařízení neodpovídá žádný telefon.");
  Text who = Trim(probe.Manufacturer + " " + probe.Model);
  QString text = Utf8ToQString("Telefon odpovídá");
  if (!who.empty()) text += QStringLiteral(" (") + ToQString(who) + QStringLiteral(")");
  text += Utf8ToQString(probe.Extensions ? ", rozšířené příkazy výrobce: ano."
                                         : ", rozšířené příkazy výrobce: ne.");
  return text;
}

class PortDialog final : public QDialog {
 public:
  explicit PortDialog(MainWindow& window) : QDialog(&window), window_(window) {
    BuildDialog(*this, form_);
    ports_ = {form_.com1, form_.com2, form_.com3, form_.com4,
              form_.com5, form_.com6, form_.com7, form_.com8};
    speeds_ = {form_.speed9600, form_.speed19200, form_.speed38400, form_.speed57600,
               form_.speed115200};
    FillDevices();
    Preset();
    connect(form_.deviceList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) {
              if (!item) return;
              form_.devicePath->setText(item->data(Qt::UserRole).toString());
              form_.otherDevice->setChecked(true);
            });
    connect(form_.devicePath, &QLineEdit::textEdited, this,
            [this] { form_.otherDevice->setChecked(true); });
    connect(form_.probeButton, &QPushButton::clicked, this, [this] { Probe(); });
  }

  // The settings and the link take the dialog's choice.
  void Apply() {
    Settings& settings = window_.Parts().settings;
    const std::string device = ChosenDevice();
    const std::string& demo = window_.DeviceOverride();
    if (form_.otherDevice->isChecked()) {
      // The demo phone's pseudo-terminal is gone after this run: not stored.
      if (demo.empty() || device != demo) settings.Device = device;
    } else {
      settings.Port = ChosenPort();
      settings.Device.clear();
    }
    if (!demo.empty() && device != demo) window_.SetDeviceOverride({});
    settings.Speed = ChosenSpeed();
    window_.ApplyLinkSettings();
  }

 private:
  void FillDevices() {
    auto add = [this](const std::string& path, const std::string& label) {
      QString shown = QString::fromStdString(path);
      if (!label.empty()) shown += QStringLiteral("  –  ") + QString::fromStdString(label);
      auto* item = new QListWidgetItem(shown, form_.deviceList);
      item->setData(Qt::UserRole, QString::fromStdString(path));
    };
    if (!window_.DeviceOverride().empty()) {
      add(window_.DeviceOverride(), "simulovaný telefon");
    }
    for (const SerialDeviceInfo& device : ListSerialDevices()) add(device.path, DeviceDetails(device));
  }

  void Preset() {
    const Settings& settings = window_.Parts().settings;
    const std::string device =
        window_.DeviceOverride().empty() ? settings.Device : window_.DeviceOverride();
    if (!device.empty()) {
      form_.otherDevice->setChecked(true);
      form_.devicePath->setText(QString::fromStdString(device));
    } else {
      const int port = settings.Port >= 1 && settings.Port <= 8 ? settings.Port : 1;
      ports_[static_cast<size_t>(port - 1)]->setChecked(true);
    }
    size_t speed = 1;
    for (size_t i = 0; i < std::size(kSpeeds); ++i) {
      if (settings.Speed == kSpeeds[i]) speed = i;
    }
    speeds_[speed]->setChecked(true);
  }

  int ChosenPort() const {
    for (size_t i = 0; i < ports_.size(); ++i) {
      if (ports_[i]->isChecked()) return static_cast<int>(i) + 1;
    }
    return window_.Parts().settings.Port;
  }

  // The device the link will open.
  std::string ChosenDevice() const {
    if (form_.otherDevice->isChecked()) return form_.devicePath->text().trimmed().toStdString();
    return DeviceForPortNumber(ChosenPort());
  }

  int32_t ChosenSpeed() const {
    for (size_t i = 0; i < speeds_.size(); ++i) {
      if (speeds_[i]->isChecked()) return kSpeeds[i];
    }
    return kDefaultSpeed;
  }

  void Probe() {
    const std::string device = ChosenDevice();
    if (device.empty()) {
      form_.probeResult->setText(Utf8ToQString("Zadejte cestu k zařízení."));
      return;
    }
    form_.probeResult->setText(Utf8ToQString("Zkouším…"));
    form_.probeResult->repaint();
    PhoneLink& link = window_.Parts().link;
    const std::string current = link.Device.empty() ? DeviceForPortNumber(link.Port) : link.Device;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DeviceProbe probe = link.Connected && SameDevice(device, current)
                            ? ProbeConnected(link)
                            : ProbeDevice(MakeSystemSerialPort(), window_.Parts().linkUi,
                                          link.Time(), device, ChosenSpeed());
    QApplication::restoreOverrideCursor();
    form_.probeResult->setText(ProbeReport(probe));
  }

  MainWindow& window_;
  Ui::SetupDialog form_;
  std::vector<QRadioButton*> ports_;
  std::vector<QRadioButton*> speeds_;
};

}  // namespace

void RunPortDialog(MainWindow& window) {
  PortDialog dialog(window);
  if (dialog.exec() != QDialog::Accepted) return;
  PhoneLink& link = window.Parts().link;
  const bool reconnect = link.Connected;
  if (reconnect) link.Disconnect();
  dialog.Apply();
  if (reconnect) link.EnsureConnected();
}

}  // namespace kavlor
