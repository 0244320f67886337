#pragma once
// Every command of the desktop program by name. The numbers are the ones the
// menu, accelerator and toolbar tables in resources/tables give, so a table
// entry and the code that handles it meet here and nowhere else. The
// windows' picture buttons and the month window post commands of their own
// from the same space; control identifiers (the slot and volume lists) are
// no commands.
namespace kavlor {

enum class Command : int {
  // 901 to 903 all open the manual.
  HelpContents = 901,
  HelpIndex = 902,
  HelpSearch = 903,
  HelpOnHelp = 905,
  HelpMode = 999,
  Print = 1000,
  PrintSetup = 1001,
  About = 1002,
  ColumnsMoved = 1003,  // the column bar's edges were dragged
  LineUp = 1006,
  LineDown = 1007,
  ScrollLeft = 1008,
  ScrollRight = 1009,
  PageDown = 1010,
  PageUp = 1011,
  PageLeft = 1012,
  PageRight = 1013,
  ScrollToTop = 1015,
  ScrollToEnd = 1016,
  ShowDeviceInfo = 1100,
  ShowNetworks = 1101,
  ShowMessages = 1102,
  ShowLocalPhonebook = 1103,
  ShowPhonePhonebook = 1104,
  ShowCallLists = 1105,
  Connect = 1106,
  Reload = 1107,
  PhoneToLocal = 1108,
  LocalToPhone = 1109,
  // The logo window's buttons; the melody window has them too.
  MediaToComputer = 1110,
  MediaToPhone = 1111,
  MediaDeleteInPhone = 1112,
  MediaChooseFolder = 1113,
  MediaPreviousPage = 1114,
  MediaNextPage = 1115,
  Melodies = 1116,
  RingTest = 1117,  // melody window
  SwitchPhoneOff = 1118,
  PhoneLanguage = 1119,
  PortSettings = 1120,
  PlayMelody = 1121,  // melody window
  StopMelody = 1122,  // melody window
  Locks = 1123,
  SortColumn = 1124,  // the column bar's sort column was chosen
  Logos = 1125,
  SetPhoneClock = 1126,
  CellLog = 1127,
  Dial = 1129,
  HangUp = 1130,
  NewItem = 1131,
  EditItem = 1132,
  DeleteItem = 1133,
  Forwarding = 1134,
  ShowAppointments = 1135,
  SendCalendar = 1136,
  SendPhonebook = 1137,
  SendOperators = 1138,
  ComposeSms = 1139,
  AddPrefix = 1140,
  Export = 1141,
  DeleteDialled = 1142,
  Preferences = 1143,
  ChangeLocalFile = 1144,
  ImportLocal = 1145,
  NewProfile = 1146,
  DeleteProfile = 1147,
  ChangeProfile = 1148,
  ContactWindow = 1149,
  EditContact = 1150,
  ImportCards = 1151,
  ExportCards = 1152,
  Font = 2001,
  SelectionBackColour = 2002,
  SelectionTextColour = 2003,
  RowNumberColour = 2004,
  NameColour = 2005,
  ThirdColumnColour = 2006,
  NumberColour = 2007,
  FifthColumnColour = 2008,
  IndexColour = 2009,
  WrappedTextColour = 2010,
  DayChosen = 4099,  // the month window to the calendar dialog
  Exit = 24340,
};

// A table's number as the command it names; whether anything handles it is
// the command table's to say.
constexpr Command CommandOfNumber(int number) {
  return static_cast<Command>(number);
}
constexpr int NumberOf(Command command) {
  return static_cast<int>(command);
}

}  // namespace kavlor
