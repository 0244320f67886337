#pragma once
// Runs an outside program (an independent reader of our formats) through
// the shell and collects what it prints.
#include <cstdio>
#include <string>

namespace kavlor::testing {

// What `command` printed on standard output; `status` its wait status, -1
// when it could not start.
inline std::string ShellOutput(const std::string& command, int& status) {
  std::string output;
  status = -1;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    status = ::pclose(pipe);
  }
  return output;
}

}  // namespace kavlor::testing
