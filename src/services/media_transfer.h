#pragma once
// Logos and melodies between files and the phone's object slots, as the
// logo and melody windows and `kavlor logo|melody` move them: logos byte for
// byte, melodies through the MIDI cleaning copy both ways. Nothing the phone
// could not show or play is sent, and every write is read back.
#include <string>

#include "services/objects.h"

namespace kavlor {

// What goes to a slot of `type` (kObjectBmp or kObjectMid) from the file:
// the bytes, or why nothing may be sent (Czech, UTF-8).
struct MediaUpload {
  std::string Bytes;
  std::string Fault;
};
MediaUpload PrepareUpload(int type, const std::string& path);

// What is saved of an object read from a slot: a melody's cleaned copy, or
// its bytes as they came with a note (Czech, UTF-8) when it does not read as
// a MIDI file, so that a failed cleaning never leaves an empty file.
struct MediaDownload {
  std::string Bytes;
  bool Playable = false;
  std::string Note;
};
MediaDownload PrepareDownload(int type, const std::string& bytes);

enum class SendResult { Sent, Refused, Differs };
// Writes the object and reads it back.
SendResult SendObject(PhoneObjects& objects, int type, int slot, const std::string& bytes);
// The message for a send that did not end Sent; `number` as the user counts
// the slot.
std::string SendFault(SendResult result, int number);

}  // namespace kavlor
