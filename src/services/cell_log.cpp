/*
 * Polls the phone for registration, operator and signal, and logs a line when the cell or signal
 * text differs from the last one logged. Update cuts the texts to length, compares them with the
 * remembered pair, adds the user's name for the cell from the settings file and passes the line to
 * Append, which queues it until the log accepts it. StoreDescription names the cell that Update
 * remembered last, so it needs an earlier Update that reported a change. Append and
 * TakeWriteFailure share two flags, so one object reports a write failure once.
 */
#include "services/cell_log.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "link/phone_link.h"
#include "services/status.h"
#include "storage/atomic_file.h"
#include "storage/settings.h"
#include "storage/settings_file.h"

namespace kavlor {
namespace {

// Unwritten lines are kept up to this many; a log that stays unwritable
// for days must not eat the memory.
constexpr size_t kMaxUnwrittenLines = 10000;

// The signal text before " (": "-79dB" of "-79dB (-113..-51dB)".
Text SignalValue(const Text& signal) {
  const size_t bracket = signal.find('(');
  // In "-79dB (-113..-51dB)" the bracket is at 6, so 5 characters remain. At 0 the subtraction
  // would wrap and return the whole text.
  if (bracket == Text::npos || bracket < 1) return {};
  return signal.substr(0, bracket - 1);
}

const SettingsFile::Entry* FindEntry(const SettingsFile& file, const Text& section,
                                     const Text& key) {
  for (const auto& held : file.Sections()) {
    if (UpperCaseAscii(held.Name) != UpperCaseAscii(section)) continue;
    for (const auto& entry : held.Entries) {
      if (!entry.Name.empty() && UpperCaseAscii(entry.Name) == UpperCaseAscii(key)) return &entry;
    }
    // The first section with this name decides; a later one of the same name is not searched.
    return nullptr;
  }
  return nullptr;
}

// Appends whole lines: a write that fails half-way is cut off again.
bool AppendLines(const std::string& path, const std::vector<Text>& lines) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto before = fs::exists(path, ec) ? fs::file_size(path, ec) : 0;
  // Without the old length there is nothing to cut back to, so nothing is written.
  if (ec) return false;
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  if (CreateOwnFile(path) != 0) return false;
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors of buffered data before success is reported.
    if (out && out.flush()) return true;
  }
  // The stream is closed by now. Cutting back matters because the caller keeps the lines and sends
  // them all again, which would double the part already written.
  if (fs::exists(path, ec)) fs::resize_file(path, before, ec);
  return false;
}

}  // namespace

int CellLogPeriodMs(int32_t logBtsUpdate) {
  // The upper bound of 2147483 seconds keeps the product within an int.
  return std::clamp(logBtsUpdate, 1, INT_MAX / 1000) * 1000;
}

Text CellLogLine(const DateTime& at, const Text& logText) {
  if (logText.empty()) return {};
  return DateTextPadded(at.day, at.month, at.year) + " " + TimeText(at.hour, at.minute, at.second) +
         " \"" + logText + "\"";
}

CellLog::CellLog(const std::string& programDir)
    : settingsPath_(programDir + kSettingsFileName), logPath_(programDir + kCellLogFileName) {}

std::optional<CellReport> CellLog::Update(PhoneLink& link, const DateTime& now, DeviceInfo* shown) {
  if (!link.EnsureConnected()) return std::nullopt;
  CellReport report;
  const Text registration = ReadRegistration(link).substr(0, kMaxInfoText);
  const Text operatorLine = ReadOperatorLine(link).substr(0, kMaxInfoText);
  report.Operator = DescribeOperator(operatorLine).Operator.substr(0, kCellTextLength);
  const Text signal = ReadSignal(link).substr(0, kMaxInfoText);
  report.Signal = signal.substr(0, kCellTextLength);
  // Filled before the comparison, so the view is refreshed even when nothing is logged.
  if (shown) {
    shown->Registration = registration;
    shown->Operator = operatorLine;
    shown->Signal = signal;
  }
  const RegistrationDescription cell = DescribeRegistration(registration);
  report.Cell = cell.Network.substr(0, kCellTextLength);
  report.State = cell.State;
  // A change of operator or state alone writes no line.
  if (report.Cell == lastCell_ && report.Signal == lastSignal_) return std::nullopt;

  report.Description = Description(report.Cell);
  report.LogText =
      report.Operator + "," + SignalValue(report.Signal) + "," + report.State + " ," + report.Cell;
  if (!report.Description.empty()) report.LogText += "," + report.Description;
  report.Line = CellLogLine(now, report.LogText);
  Append(report.Line);
  lastOperator_ = report.Operator;
  lastCell_ = report.Cell;
  lastSignal_ = report.Signal;
  lastDescription_ = report.Description;
  return report;
}

Text CellLog::Description(const Text& cell) const {
  SettingsFile file;
  file.Open(settingsPath_);
  const SettingsFile::Entry* entry = FindEntry(file, kBtsSection, BtsKey(cell));
  // The short key is a fallback; an entry under the full key wins.
  if (!entry) entry = FindEntry(file, kBtsSection, ShortBtsKey(cell));
  return entry ? entry->Value.substr(0, kCellTextLength) : Text{};
}

bool CellLog::StoreDescription(const Text& description) {
  Text kept = Trim(description).substr(0, kCellTextLength);
  std::erase(kept, ';');
  // Removing ';' can bare a blank at either end: "; Home" becomes " Home".
  kept = Trim(kept);
  if (kept.empty() || lastCell_.empty()) return false;
  SettingsFile file;
  file.Open(settingsPath_);
  file.WriteString(kBtsSection, BtsKey(lastCell_), kept);
  const bool written = file.Close();
  lastCell_.clear();
  return written;
}

void CellLog::Append(const Text& line) {
  // Queued behind earlier failures, so the log keeps its order.
  unwritten_.push_back(line);
  if (AppendLines(logPath_, unwritten_)) {
    unwritten_.clear();
    return;
  }
  if (unwritten_.size() > kMaxUnwrittenLines) unwritten_.erase(unwritten_.begin());
  if (!failureReported_) failurePending_ = true;
}

bool CellLog::TakeWriteFailure() {
  if (!failurePending_) return false;
  failurePending_ = false;
  failureReported_ = true;
  return true;
}

}  // namespace kavlor
