#include "services/device_probe.h"

#include "link/phone_link.h"
#include "services/status.h"

namespace kavlor {
namespace {

// A phone answers "AT" at once; a second of silence means nobody is there.
constexpr int kProbeTimeout = 100;

void ReadIdentity(PhoneLink& link, DeviceProbe& probe) {
  probe.Manufacturer = ReadManufacturer(link);
  probe.Model = ReadModel(link);
}

}  // namespace

bool HasMakerCommands(const PhoneLink& link) {
  return link.ExtensionsAvailable;
}

DeviceProbe ProbeDevice(std::unique_ptr<SerialPort> port, LinkUi& ui, Clock& clock,
                        const std::string& device, int32_t speed) {
  PhoneLink link(std::move(port), ui, clock);
  link.ShowErrors = false;
  DeviceProbe probe;
  link.OpenPort(speed, 0, device);
  if (link.CommId < 0) {
    probe.OpenResult = link.CommId;
    return probe;
  }
  link.PortOpen = true;
  link.PhoneReady = true;
  {
    ResponseTimeoutScope quick(link, kProbeTimeout);
    // A first line may meet a phone that still has half a line of ours or
    // its own noise: one more try before giving up.
    for (int attempt = 0; attempt < 2 && !probe.Phone; ++attempt) {
      link.RunCommand("AT");
      probe.Phone = link.LastOk;
      // A time-out asks for a re-initialisation before the next command:
      // six more commands of 7.5 s each for a device that said nothing.
      link.ForgoReinit();
    }
  }
  if (probe.Phone) {
    // The connection's own initialisation tells the maker's phone by its
    // answer to AT^SMGL=?.
    link.Initialise(false);
    probe.Extensions = HasMakerCommands(link);
    ReadIdentity(link, probe);
  }
  link.ClosePort();
  return probe;
}

DeviceProbe ProbeConnected(PhoneLink& link) {
  DeviceProbe probe;
  const bool showErrors = link.ShowErrors;
  link.ShowErrors = false;
  {
    ResponseTimeoutScope quick(link, kProbeTimeout);
    link.RunCommand("AT");
    probe.Phone = link.LastOk;
  }
  if (probe.Phone) {
    probe.Extensions = HasMakerCommands(link);
    ReadIdentity(link, probe);
  }
  link.ShowErrors = showErrors;
  return probe;
}

}  // namespace kavlor
