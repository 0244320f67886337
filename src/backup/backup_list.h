#pragma once
// The list of a backup's files ("<FileBase>_zaloha.txt"): the state and
// count of each kind, its files and what the kind needs to be read back.
// Lines an earlier version does not know are skipped by it.
//
//   Manifest m = ReadManifest(ManifestPath(place)).value_or(Manifest());
//   m.Kinds["sms"].Files.emplace_back(-1, ListedPath(place, file));
//   std::string text = RenderManifest(m);
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/backup.h"

namespace kavlor {

// The state as the list names it: "uplny", "zadny", "neuplny".
std::string_view StateWord(KindState state);

// What proves a file: the SHA-256 of its bytes, or for the local phonebook
// and its contacts table (files the desktop program rewrites, the table
// with the date of its last change in its header) of its rows as read.
struct FileDigest {
  bool Rows = false;
  int64_t Size = 0;  // bytes, or rows
  std::string Sha256;
  bool operator==(const FileDigest&) const = default;
};

// One kind's part of the list of files.
struct ManifestKind {
  std::string State;
  int Items = 0;
  std::vector<std::pair<int, std::string>> Files;  // slot (-1: none), path as written
  std::vector<int> Slots;
  MemorySet Memories = 0;
  std::map<std::string, FileDigest> Digests;  // by the path as written
};

struct Manifest {
  std::string Stamp;
  std::map<std::string, ManifestKind> Kinds;
  PhoneIdentity Phone;  // empty for a list of an earlier version
};

// nullopt when the text is not a list of files.
std::optional<Manifest> ParseManifest(std::string_view content);
// nullopt when the file cannot be read or is not a list of files.
std::optional<Manifest> ReadManifest(const std::string& path);
std::string RenderManifest(const Manifest& manifest);

// A path as the list keeps it: relative to the list's folder when inside it.
std::string ListedPath(const BackupPlace& place, const std::string& path);
std::string ResolvedPath(const BackupPlace& place, const std::string& listed);

}  // namespace kavlor
