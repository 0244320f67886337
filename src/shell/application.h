#pragma once
// Start-up and the message loop of the desktop program.

namespace kavlor {

// `kavlordesk [--demo]`: the configured phone, or the simulated phone in
// this process. Returns the program's exit code.
int RunDesktop(int argc, char** argv);

}  // namespace kavlor
