#pragma once
// Is there a phone on this device? A short look, without retries or error
// boxes, for the port dialog's "Zkusit" and `kavlor ports --probe`:
//
//   DeviceProbe found = ProbeDevice(MakeSystemSerialPort(), ui, clock, "/dev/ttyUSB0", 19200);
//   if (found.OpenResult != kOpenOk) ... PortErrorText(found.OpenResult) ...
//   else if (found.Phone) ... found.Extensions, found.Manufacturer ...
#include <cstdint>
#include <memory>
#include <string>

#include "encoding/text.h"
#include "link/serial_port.h"

namespace kavlor {

class Clock;
class LinkUi;
class PhoneLink;

struct DeviceProbe {
  int OpenResult = kOpenOk;  // the serial-port layer's result of the open
  bool Phone = false;        // something answered "AT" with OK
  bool Extensions = false;   // it knows the maker's extension commands
  Text Manufacturer;
  Text Model;
};

// The phone answered the maker's extension commands when the link was
// initialised.
bool HasMakerCommands(const PhoneLink& link);

// Opens `device` on its own link, asks, and closes it again. `ui` gets the
// yields (and may report Escape); it is never shown an error.
DeviceProbe ProbeDevice(std::unique_ptr<SerialPort> port, LinkUi& ui, Clock& clock,
                        const std::string& device, int32_t speed);

// The same asked of the phone `link` is connected to (its device is open
// already and cannot be opened twice).
DeviceProbe ProbeConnected(PhoneLink& link);

}  // namespace kavlor
