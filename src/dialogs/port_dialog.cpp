// "Parametry komunikace": the port or device and the speed of the link.
#include <QApplication>
#include <QDialog>
#include <QFileSystemWatcher>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/settings_dialogs.h"
#include "link/phone_link.h"
#include "link/serial_devices.h"
#include "link/serial_port.h"
#include "services/device_probe.h"
#include "shell/gui_link_ui.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/settings.h"
#include "ui_dl_setupdialog.h"

namespace kavlor {
namespace {

constexpr int kSpeeds[] = {9600, 19200, 38400, 57600, 115200};
constexpr int kDefaultSpeed = 19200;

std::string& DevRoot() {
  static std::string root = "/dev";
  return root;
}
std::string& SysRoot() {
  static std::string root = "/sys/class/tty";
  return root;
}

// A name that says it is a network port but is not one the link can open.
bool MalformedNetworkDevice(const std::string& device) {
  return (device.starts_with("tcp:") || device.starts_with("rfc2217:")) &&
         !ParseNetworkDevice(device);
}

QString NetworkDeviceFormText() {
  // en: "A network port is written as tcp:HOST:PORT or rfc2217:HOST:PORT (for example tcp:raspberrypi:4001)."
  return Utf8ToQString(
      "Síťový port se zadává jako tcp:POČÍTAČ:PORT nebo rfc2217:POČÍTAČ:PORT "
      "(např. tcp:raspberrypi:4001).");
}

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
    WatchDevices();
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

  // A network port the link cannot open is not taken.
  void accept() override {
    if (form_.otherDevice->isChecked() && MalformedNetworkDevice(ChosenDevice())) {
      window_.Parts().dialogs.MessageBox(this, BoxIcon::Stop, BoxButtons::Ok, windowTitle(),
                                         NetworkDeviceFormText());
      form_.devicePath->setFocus();
      return;
    }
    QDialog::accept();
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
    for (const SerialDeviceInfo& device : ListSerialDevices(DevRoot(), SysRoot())) {
      add(device.path, DeviceDetails(device));
    }
  }

  // A cable plugged in or pulled while the dialog is open shows in the list
  // at once. udev adds the by-id links a moment after the node, hence the
  // short delay; the folder of the links comes and goes with the first and
  // the last USB device.
  void WatchDevices() {
    refresh_.setSingleShot(true);
    refresh_.setInterval(300);
    connect(&refresh_, &QTimer::timeout, this, [this] { RefreshDevices(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { refresh_.start(); });
    WatchFolders();
  }

  void WatchFolders() {
    const std::string dev = DevRoot();
    for (const std::string& folder : {dev, dev + "/serial", dev + "/serial/by-id"}) {
      const QString path = QString::fromStdString(folder);
      if (!watcher_.directories().contains(path) && std::filesystem::is_directory(folder)) {
        watcher_.addPath(path);
      }
    }
  }

  // The list anew; the device the user had selected stays selected while it
  // exists, and the device field and the port choice are left as they are.
  void RefreshDevices() {
    WatchFolders();
    QListWidgetItem* current = form_.deviceList->currentItem();
    const QString selected = current ? current->data(Qt::UserRole).toString() : QString();
    const QSignalBlocker quiet(form_.deviceList);
    form_.deviceList->clear();
    FillDevices();
    for (int row = 0; row < form_.deviceList->count(); ++row) {
      QListWidgetItem* item = form_.deviceList->item(row);
      if (!selected.isEmpty() && item->data(Qt::UserRole).toString() == selected) {
        form_.deviceList->setCurrentItem(item);
      }
    }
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
    if (MalformedNetworkDevice(device)) {
      form_.probeResult->setText(NetworkDeviceFormText());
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
  QFileSystemWatcher watcher_;
  QTimer refresh_;
};

}  // namespace

void SetPortDialogDeviceRoots(const std::string& devRoot, const std::string& sysRoot) {
  DevRoot() = devRoot;
  SysRoot() = sysRoot;
}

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
