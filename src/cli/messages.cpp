/*
 * Turns the text the link reported into a code for scripts and a sentence for the user. Matching
 * goes by wording: the text is compared with entries of MessageText and with some fixed English
 * strings, and one that matches none keeps its own words under the code "failed". Where the link
 * says only that a port would not open, DeviceProblem looks at the device file for the cause, and
 * InGroup decides whether the dialout advice fits. Nothing is kept between calls.
 */
#include "cli/messages.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "encoding/code_page_1250.h"
#include "link/serial_port.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

constexpr int kModemNotFound = 1;
constexpr int kTimeout = 2;
constexpr int kCommandFailed = 4;
constexpr int kRefused = 26;
constexpr int kPortBusy = 212;
constexpr int kPortOpenHere = 213;
constexpr int kPortUnavailable = 211;

// getgroups need not list the effective group, so that one is compared first. The first call only
// asks for the count, the second fills the list; a failure in either counts as not being a member.
bool InGroup(gid_t group) {
  if (getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// rfind from position 0 can match only at the very start, so the rest of the text is not searched.
bool StartsWith(const Text& text, std::string_view prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

// The order matters: the kind of file can be judged only once stat has filled info, and access
// only matters for a character device. stat follows links, so a link to a serial device is judged
// by its target.
CliMessage DeviceProblem(const std::string& device) {
  struct stat info {};
  if (stat(device.c_str(), &info) != 0) {
    return {"device_missing", "Zařízení " + device +
                                  " neexistuje (je telefon připojen? kavlor ports vypíše "
                                  "sériová zařízení)"};
  }
  if (!S_ISCHR(info.st_mode)) {
    return {"device_not_serial", device + " není sériové zařízení"};
  }
  if (access(device.c_str(), R_OK | W_OK) != 0) {
    // The dialout hint only where that group would help: the device is the
    // group's and this process is not in it (yet: membership comes with the
    // next login).
    const group* owner = getgrgid(info.st_gid);
    // owner is null where the group number has no entry; the general message below then prints the
    // number instead of a name.
    if (owner != nullptr && std::string_view(owner->gr_name) == "dialout" &&
        !InGroup(info.st_gid)) {
      return {"device_permission",
              "K zařízení " + device +
                  " nemáte přístup; sériová zařízení patří skupině dialout: sudo usermod -aG "
                  "dialout \"$USER\" a přihlaste se znovu"};
    }
    // en: "You have no access to device X (its group is G)"
    return {"device_permission", "K zařízení " + device + " nemáte přístup (skupina zařízení: " +
                                     (owner ? owner->gr_name : std::to_string(info.st_gid)) + ")"};
  }
  // The checks found no cause. MessageForLinkError compares with this code to learn that, so the
  // two must change together.
  return {"device_unavailable", "Zařízení " + device + " nelze otevřít"};
}

CliMessage MessageForLinkError(const Text& linkText, const std::string& device) {
  if (linkText == MessageText(kTimeout)) {
    return {"timeout", "Telefon neodpověděl včas (na " + device + ")"};
  }
  if (linkText == "Break!") return {"interrupted", "Úlohu přerušil uživatel (Ctrl-C)"};
  // Must stay ahead of the plain comparison below: a name like tcp:HOST:PORT is no device file,
  // and DeviceProblem would look for it on the disk. With ": timed out" appended, substr(2) leaves
  // "timed out" for the brackets.
  if (StartsWith(linkText, MessageText(kPortUnavailable)) && ParseNetworkDevice(device)) {
    // The link adds ": REASON" (refused, no such host, timed out).
    const Text reason = linkText.substr(MessageText(kPortUnavailable).size());
    // en: "The serial server DEVICE does not take connections (REASON)"
    return {"device_unreachable", "Sériový server " + device + " nepřijímá spojení" +
                                      (reason.size() > 2 ? " (" + Cp1250ToUtf8(reason.substr(2)) + ")"
                                                         : std::string())};
  }
  if (linkText == MessageText(kPortUnavailable)) return DeviceProblem(device);
  if (linkText == "The device identifier is invalid or unsupported.") {
    CliMessage problem = DeviceProblem(device);
    // A more exact cause, such as a missing path or no access, is kept; the link's own claim is
    // used only where the checks found nothing.
    if (problem.code == "device_unavailable") {
      problem = {"device_not_serial", device + " není sériové zařízení"};
    }
    return problem;
  }
  if (StartsWith(linkText, MessageText(kPortBusy))) {
    // The link adds ": PROGRAM (PID n)" where the holder is known.
    const Text holder = linkText.substr(MessageText(kPortBusy).size());
    // The separator ": " takes two characters, so only a longer rest holds a name.
    if (holder.size() > 2) {
      // en: "Device X is used by another program: NAME (PID n); --force opens it anyway"
      return {"device_busy", "Zařízení " + device + " používá jiný program: " +
                                 Cp1250ToUtf8(holder.substr(2)) + "; --force ho otevře přesto"};
    }
    return {"device_busy", "Zařízení " + device + " používá jiný program"};
  }
  if (linkText == MessageText(kPortOpenHere)) {
    return {"device_busy", "Zařízení " + device + " je již otevřeno"};
  }
  if (linkText == "The device's baud rate is unsupported.") {
    return {"device_speed", "Zařízení " + device + " nepodporuje zvolenou rychlost linky"};
  }
  if (linkText == "The default parameters are in error." ||
      linkText == "The specified byte size is invalid." ||
      linkText == "The function cannot allocate the queues.") {
    return {"device_settings", "Zařízení " + device + " nelze nastavit jako sériovou linku"};
  }
  if (StartsWith(linkText, "Unknown error:")) {
    // 14 is the length of "Unknown error:", so what follows the colon is shown.
    return {"device_error",
            "Zařízení " + device + " nelze otevřít (neznámá chyba " + linkText.substr(14) + ")"};
  }
  if (linkText == MessageText(kModemNotFound)) {
    return {"no_phone",
            "Na " + device + " neodpovídá žádný telefon (" + Cp1250ToUtf8(linkText) + ")"};
  }
  if (linkText == MessageText(kCommandFailed) || linkText == MessageText(kRefused)) {
    return {"refused", Cp1250ToUtf8(linkText)};
  }
  return {"failed", Cp1250ToUtf8(linkText)};
}

}  // namespace kavlor::cli
