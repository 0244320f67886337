#pragma once
// The phonebook memories of the simulated phone (TS 27.007 +CPBS, +CPBR,
// +CPBW): SIM, phone, fixed dialling, own numbers and the call lists. A
// name fits when its SIM alpha identifier (GSM default alphabet, or UCS2 in
// the 0x80, 0x81 or 0x82 coding) fits the memory's name length; answers carry
// it in the TE character set, quoted with the \xx escapes for '"', '\' and
// control codes. Under "GSM" a name with characters the alphabet lacks is
// answered with '?' for each of them (on both profiles); under "UCS2" the
// generic profile also hex-encodes the number, as some modems do.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/area.h"

namespace phonesim {

struct PhonebookSlot {
  std::string Number;
  int Type = 129;    // TS 24.008 type of number: 129 national, 145 international
  std::string Name;  // UTF-8

  bool operator==(const PhonebookSlot&) const = default;
};

struct PhonebookMemory {
  std::string Code;  // "SM", "ME", ...
  int Size = 0;
  int NameLength = 0;
  int NumberLength = 40;
  bool OnSim = false;    // locked with the SIM
  bool Writable = true;  // the call lists are kept by the phone itself
  std::map<int, PhonebookSlot> Slots;
};

class PhonebookArea final : public Area {
 public:
  explicit PhonebookArea(Phone& phone) : phone_(phone) {}

  std::string_view Name() const override { return "phonebook"; }
  void Register(CommandTable& commands) override;
  void SeedState(Seed seed) override;
  void Save(std::vector<std::string>& lines) const override;
  bool Load(const std::vector<std::string>& lines) override;
  void ResetMemories() override { selected_ = "SM"; }

  // nullptr for a memory this phone does not have.
  PhonebookMemory* Find(std::string_view code);
  const std::vector<PhonebookMemory>& Memories() const { return memories_; }
  const std::string& Selected() const { return selected_; }

  // A call goes to the top of a call list ("DC", "MC", "RC", "LD").
  void AddCall(std::string_view code, std::string_view number);
  // AT^SDLD: the dialled-number lists are emptied.
  void ClearDialled();
  // The number is stored in the fixed-dialling memory.
  bool InFixedDialling(std::string_view number) const;

 private:
  Final SelectOrReport(Exchange& x);
  Final ReadPositions(Exchange& x);
  Final WritePosition(Exchange& x);
  bool Locked(const PhonebookMemory& memory, int& cme) const;
  std::string Entry(int index, const PhonebookSlot& slot, Charset charset) const;

  Phone& phone_;
  std::vector<PhonebookMemory> memories_;
  std::string selected_ = "SM";
};

}  // namespace phonesim
