// ModemManager on the system bus, through sd-bus (libsystemd).
#include <systemd/sd-bus.h>

#include <cstdint>

#include "link/modem_manager.h"

namespace kavlor {
namespace {

// Asks ModemManager over one bus connection whether it runs, which modem holds a port, and to let
// go of a device or take it back. Each request keeps its reply in a Call while nested containers
// are walked strictly in order: a container is left only once its contents are read or skipped,
// since sd-bus refuses to exit earlier. Strings read from a reply belong to it, so results are
// copied into std::string before the Call ends.
constexpr const char* kService = "org.freedesktop.ModemManager1";
constexpr const char* kManagerPath = "/org/freedesktop/ModemManager1";
constexpr const char* kModemInterface = "org.freedesktop.ModemManager1.Modem";
// A service that does not answer in this time is treated as absent.
constexpr uint64_t kCallTimeoutUs = 3'000'000;

// An error and a reply of one call, freed at the end of the scope.
struct Call {
  sd_bus_error error{};
  sd_bus_message* reply = nullptr;
  Call() = default;
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  // Both frees accept the untouched initial values, so a call that failed before filling either
  // one is cleaned up the same way. Copying is deleted because two owners would free one reply
  // twice.
  ~Call() {
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
  }
};

// Reads the Modem interface's properties a{sv}: Device (s) and whether
// Ports a(su) name the device.
bool ReadModemProperties(sd_bus_message* m, const std::string& devicePath, std::string& device) {
  // The two properties may come in either order, so the whole dictionary is read before answering;
  // `device` can be set even when the result is false.
  bool listed = false;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return false;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0) return false;
    const std::string_view property = name;
    // Entering the variant fails when it holds another type, and the entry then falls through to
    // the skip below.
    if (property == "Device" && sd_bus_message_enter_container(m, 'v', "s") > 0) {
      const char* value = nullptr;
      if (sd_bus_message_read(m, "s", &value) < 0) return false;
      device = value;
      sd_bus_message_exit_container(m);
    } else if (property == "Ports" && sd_bus_message_enter_container(m, 'v', "a(su)") > 0) {
      if (sd_bus_message_enter_container(m, 'a', "(su)") < 0) return false;
      const char* port = nullptr;
      uint32_t type = 0;
      while (sd_bus_message_read(m, "(su)", &port, &type) > 0) {
        // "ttyACM0" matches "/dev/ttyACM0". The loop goes on after a match, because the array must
        // be read to its end before it can be exited.
        listed = listed || PortNameMatches(port, devicePath);
      }
      // First the array, then the variant around it.
      sd_bus_message_exit_container(m);
      sd_bus_message_exit_container(m);
    } else if (sd_bus_message_skip(m, "v") < 0) {
      return false;
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  return listed;
}

class SdBusModemManager final : public ModemManager {
 public:
  explicit SdBusModemManager(sd_bus* bus) : bus_(bus) {}
  ~SdBusModemManager() override { sd_bus_flush_close_unref(bus_); }

  // Asked of the bus itself, so that a service that can be started on
  // demand is not started by the question.
  bool Running() override {
    Call call;
    // sd-bus stores a D-Bus boolean as an int, so a C++ bool would be too small here.
    int owned = 0;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", &call.error, &call.reply, "s",
                           kService) < 0 ||
        sd_bus_message_read(call.reply, "b", &owned) < 0) {
      return false;
    }
    return owned != 0;
  }

  std::optional<ManagedModem> ModemOfPort(const std::string& devicePath) override {
    Call call;
    if (sd_bus_call_method(bus_, kService, kManagerPath, "org.freedesktop.DBus.ObjectManager",
                           "GetManagedObjects", &call.error, &call.reply, "") < 0) {
      // A failed or timed-out call looks the same to the guard as a port without a modem.
      return std::nullopt;
    }
    return FindModem(call.reply, devicePath);
  }

  std::string InhibitDevice(const std::string& uid, bool inhibit) override {
    Call call;
    if (sd_bus_call_method(bus_, kService, kManagerPath, kService, "InhibitDevice", &call.error,
                           &call.reply, "sb", uid.c_str(), inhibit ? 1 : 0) >= 0) {
      return {};
    }
    if (call.error.message) return call.error.message;
    // The last fallback keeps the text non-empty, as an empty one means success to
    // ModemManagerGuard.
    return call.error.name ? call.error.name : "D-Bus";
  }

 private:
  // GetManagedObjects' a{oa{sa{sv}}}: the first Modem whose Ports name the
  // device.
  static std::optional<ManagedModem> FindModem(sd_bus_message* m, const std::string& devicePath) {
    if (sd_bus_message_enter_container(m, 'a', "{oa{sa{sv}}}") < 0) return std::nullopt;
    while (sd_bus_message_enter_container(m, 'e', "oa{sa{sv}}") > 0) {
      const char* object = nullptr;
      if (sd_bus_message_read(m, "o", &object) < 0) return std::nullopt;
      if (sd_bus_message_enter_container(m, 'a', "{sa{sv}}") < 0) return std::nullopt;
      while (sd_bus_message_enter_container(m, 'e', "sa{sv}") > 0) {
        const char* interface = nullptr;
        if (sd_bus_message_read(m, "s", &interface) < 0) return std::nullopt;
        if (std::string_view(interface) == kModemInterface) {
          std::string device;
          // A modem without a uid is passed over: InhibitDevice needs one, and the guard takes an
          // empty uid for no inhibition held.
          if (ReadModemProperties(m, devicePath, device) && !device.empty()) {
            return ManagedModem{object, device};
          }
        } else if (sd_bus_message_skip(m, "a{sv}") < 0) {
          return std::nullopt;
        }
        sd_bus_message_exit_container(m);
      }
      // Closes the object's interface array, then its dictionary entry, so the loop can enter the
      // next object.
      sd_bus_message_exit_container(m);
      sd_bus_message_exit_container(m);
    }
    return std::nullopt;
  }

  sd_bus* bus_;
};

}  // namespace

std::unique_ptr<ModemManager> MakeSystemModemManager() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return nullptr;
  sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
  // The manager takes over the bus reference and closes the connection in its destructor.
  return std::make_unique<SdBusModemManager>(bus);
}

}  // namespace kavlor
