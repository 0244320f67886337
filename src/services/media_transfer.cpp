/*
 * Checks logos and melodies on their way between files and the phone's object slots. PrepareUpload
 * yields either bytes or a fault, and SendObject then writes such bytes and compares what the slot
 * returns. PrepareDownload runs a melody through the same cleaning as an upload but keeps the
 * original bytes if that fails.
 */
#include "services/media_transfer.h"

#include <span>
#include <vector>

#include "encoding/code_page_1250.h"
#include "media/dib_picture.h"
#include "media/midi_file.h"
#include "storage/atomic_file.h"

namespace kavlor {

namespace {

std::span<const uint8_t> Bytes(const std::string& data) {
  return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

// The cleaned copy of a melody; empty when it does not read or fit.
std::string CleanMelody(const std::string& data, MidiFile& file) {
  std::vector<uint8_t> copy(kMelodyCopyCapacity);
  const size_t length = ReadMidiData(Bytes(data), false, file, copy);
  // Both conditions count as unreadable; callers see the empty string as the single sign of
  // failure.
  if (length == 0 || !file.HeaderRead) return {};
  return {copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(length)};
}

}  // namespace

MediaUpload PrepareUpload(int type, const std::string& path) {
  MediaUpload upload;
  std::string data;
  if (ReadWholeFile(path, data) != 0) {
    upload.Fault = "Soubor nelze přečíst: " + path;
    return upload;
  }
  if (type == kObjectBmp) {
    // The checks run from size to format to completeness, and the first that fails supplies the
    // message; Bytes stays empty then.
    if (data.size() > kObjectCapacity) {
      upload.Fault = "Logo má " + std::to_string(data.size()) + " bajtů, telefon vezme nejvýš " +
                     std::to_string(kObjectCapacity) + "; nic se neposílá.";
    } else if (JudgeLogo(ReadDibData(Bytes(data), true)) != LogoVerdict::Accepted) {
      upload.Fault =
          "Soubor není logo, které telefon zobrazí (nejvýš 151 × 83 bodů, 256 barev, bez "
          "komprese); nic se neposílá.";
    } else if (const Text problem = WholeBitmapProblem(Bytes(data)); !problem.empty()) {
      // en: "The logo is not a whole bitmap (...); nothing is sent."
      upload.Fault = "Logo není celá bitmapa (" + Cp1250ToUtf8(problem) + "); nic se neposílá.";
    } else {
      upload.Bytes = std::move(data);
    }
    return upload;
  }
  MidiFile file;
  std::string cleaned = CleanMelody(data, file);
  if (cleaned.empty()) {
    upload.Fault = "Soubor není čitelná melodie MIDI nebo je pro telefon příliš velký.";
  } else if (!Playable(file)) {
    // The melody was read, but its form is refused; a download merely records the same result in
    // Playable.
    upload.Fault = "Melodie není jednostopý soubor MIDI (formát 0), telefon ji nepřehraje.";
  } else {
    upload.Bytes = std::move(cleaned);
  }
  // Shared ending for both melody faults. The test keeps Fault empty on success.
  if (!upload.Fault.empty()) upload.Fault += " Nic se neposílá; melodie v telefonu zůstává.";
  return upload;
}

MediaDownload PrepareDownload(int type, const std::string& bytes) {
  MediaDownload download;
  if (type != kObjectMid) {
    download.Bytes = bytes;
    return download;
  }
  MidiFile file;
  download.Bytes = CleanMelody(bytes, file);
  if (download.Bytes.empty()) {
    // Playable keeps its default of false here, since nothing was parsed to judge.
    download.Bytes = bytes;
    download.Note = "Pozice neobsahuje čitelnou melodii MIDI; uloženo beze změny.";
    return download;
  }
  download.Playable = Playable(file);
  return download;
}

SendResult SendObject(PhoneObjects& objects, int type, int slot, const std::string& bytes) {
  // A count short of the full size is a refusal, and the slot is not read back.
  if (objects.WriteObject(type, slot, bytes) != bytes.size()) return SendResult::Refused;
  std::string back;
  // A failed read gives Differs too, because the content could not be confirmed.
  if (objects.ReadObject(type, slot, back, kObjectCapacity) != ReadOutcome::Done || back != bytes) {
    return SendResult::Differs;
  }
  return SendResult::Sent;
}

std::string SendFault(SendResult result, int number) {
  if (result == SendResult::Refused) return "Telefon soubor nepřijal.";
  if (result == SendResult::Differs) {
    return "Telefon drží na pozici " + std::to_string(number) + " něco jiného, než bylo posláno.";
  }
  // Sent has no message, so an empty result means success.
  return {};
}

}  // namespace kavlor
