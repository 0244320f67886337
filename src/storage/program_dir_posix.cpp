/*
 * Chooses the folder that holds the settings and data files: an environment override first, then
 * the executable's own folder, then the per-user data folder. Each folder is returned with a
 * trailing slash, so callers append file names directly.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "storage/settings.h"

namespace kavlor {
namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Creates the folder and its missing parents.
void MakeFolders(const std::string& folder) {
  // The search starts behind a leading '/', which would otherwise give an empty name. "/a/b/"
  // makes "/a", then "/a/b"; mkdir failing on a folder that exists is expected.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0777);
  }
  mkdir(folder.c_str(), 0777);
}

std::string OwnFolder() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

}  // namespace

std::string ProgramDir() {
  if (const char* home = std::getenv("KAVLOR_HOME"); home != nullptr && *home != '\0') {
    std::string folder = WithSlash(home);
    MakeFolders(folder);
    return folder;
  }
  // Portable use: the program's folder holds the settings file.
  std::string own = OwnFolder();
  // The folder must be writable too, since DemoDir creates a subfolder in it.
  if (!own.empty() && access((own + kSettingsFileName).c_str(), R_OK | W_OK) == 0 &&
      access(own.c_str(), W_OK) == 0) {
    return own;
  }
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    data = xdg;
  } else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0') {
    data = WithSlash(user) + ".local/share";
  } else {
    data = "/tmp";
  }
  std::string folder = WithSlash(WithSlash(data) + "kavlordesk");
  MakeFolders(folder);
  return folder;
}

std::string DemoDir() {
  std::string folder = ProgramDir() + "demo/";
  MakeFolders(folder);
  return folder;
}

}  // namespace kavlor
