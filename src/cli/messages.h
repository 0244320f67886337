#pragma once
// The command line's own Czech texts for what the link reports: the link
// keeps the texts the desktop program shows (some English, a bare
// "Timeout", "Break!"); a terminal user gets a sentence that names the
// device and what to do, and a script gets a stable error code.
#include <string>

#include "encoding/text.h"

namespace kavlor::cli {

struct CliMessage {
  std::string code;  // stable English snake_case, for the JSON error object
  std::string text;  // UTF-8
};

// The message for a text the link showed with ShowError while it used
// `device`. Texts the command line has no own form for keep theirs.
CliMessage MessageForLinkError(const Text& linkText, const std::string& device);

// Why `device` cannot be opened as a phone's serial port: missing, not
// permitted (with the dialout hint), not a serial device.
CliMessage DeviceProblem(const std::string& device);

}  // namespace kavlor::cli
