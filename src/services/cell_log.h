#pragma once
// Watching the radio cell the phone is registered in. Each poll reads the
// registration, the operator and the signal; when the cell or the signal has
// changed, a line goes to ProgramDir + "Kavlor.log". The user's names for
// cells live in the settings file's [BTS] section. Shared by the cell log
// window and `kavlor cells`:
//
//   CellLog log(settings.ProgramDir);
//   std::optional<CellReport> changed = log.Update(link, clock.Now());
//   if (log.TakeWriteFailure()) ... tell the user once ...
//   log.StoreDescription("Nádraží");   // names the cell last seen
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encoding/text.h"
#include "storage/utilities.h"

namespace kavlor {

class PhoneLink;
struct DeviceInfo;

inline constexpr const char* kCellLogFileName = "Kavlor.log";
// The texts of the window and of the description hold at most this many.
inline constexpr size_t kCellTextLength = 60;

struct CellReport {
  Text Operator;     // the operator's name as the phone gives it
  Text Signal;       // "-79dB (-113..-51dB)"
  Text Cell;         // "LAC=2AF8, CI=0D57"
  Text State;        // the name of the registration state
  Text Description;  // the user's name for the cell; empty when none
  Text LogText;      // the text of the log line, between its quotes
  Text Line;         // the line as it went to the log, without its end
};

// The period of the polls in milliseconds: `logBtsUpdate` seconds, but at
// least one second (a period of 0 or less would poll without pause).
int CellLogPeriodMs(int32_t logBtsUpdate);

// A log line without its line end: the padded date, the time and the text
// in quotes; nothing for an empty text.
Text CellLogLine(const DateTime& at, const Text& logText);

class CellLog {
 public:
  explicit CellLog(const std::string& programDir);

  // One poll. Nothing when the phone is not connected or neither the cell
  // nor the signal changed since the last line. The registration, operator
  // and signal texts read go to `shown` too (the device information view's
  // record) when given.
  std::optional<CellReport> Update(PhoneLink& link, const DateTime& now,
                                   DeviceInfo* shown = nullptr);
  // Names the cell of the last line (';' cannot be kept by the settings
  // file and is left out) and forgets that cell, so that the next update
  // writes its line again. False for an empty description or no cell yet.
  bool StoreDescription(const Text& description);
  // The description stored for a cell text; empty when none.
  Text Description(const Text& cell) const;

  // True once after the first line that could not be written; such lines
  // are kept and written before the next one that can be.
  bool TakeWriteFailure();
  const std::string& LogPath() const { return logPath_; }
  size_t UnwrittenLines() const { return unwritten_.size(); }

 private:
  void Append(const Text& line);

  std::string settingsPath_;
  std::string logPath_;
  Text lastOperator_, lastCell_, lastSignal_, lastDescription_;
  std::vector<Text> unwritten_;
  bool failureReported_ = false;
  bool failurePending_ = false;
};

}  // namespace kavlor
