// kavlor backup | restore: the whole phone into the program's files and back.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>

#include "backup/backup.h"
#include "cli/cli.h"
#include "cli/cli_ui.h"
#include "cli/commands_phone.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/phonebook.h"
#include "storage/settings.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

constexpr int kBarWidth = 20;

std::string Utf8(const Text& text) {
  return Cp1250ToUtf8(text);
}

// "[3/9] Zprávy SMS  SM  [########------------] 2/5  " before the link's own
// progress text; Ctrl-C stops after the current item; codes are asked for.
class TerminalObserver final : public BackupObserver {
 public:
  // The cast gives null when the link's interface is not a TerminalUi. The observer then draws
  // nothing, while stopping and code entry still work, so uses of ui_ check it first.
  TerminalObserver(Context& context, PhoneLink& link)
      : context_(context), ui_(dynamic_cast<TerminalUi*>(&link.Ui())) {}
  // Does the same as Done, for paths that leave the scope without calling it. The interface
  // belongs to the link and outlives the observer, so a prefix left behind would show up in front
  // of later progress texts.
  ~TerminalObserver() override {
    if (ui_) {
      ui_->SetProgressPrefix({});
      ui_->EndProgress();
    }
  }

  void Progress(const BackupProgress& p) override {
    if (!ui_) return;
    std::string line;
    if (p.KindCount > 0)
      line += "[" + std::to_string(p.KindNumber) + "/" + std::to_string(p.KindCount) + "] ";
    line += Utf8(BackupKindTitle(p.Kind));
    if (!p.What.empty()) line += "  " + Utf8(p.What);
    if (p.Total > 0) {
      const int filled = kBarWidth * p.Done / p.Total;
      line += "  [" + std::string(static_cast<size_t>(filled), '#') +
              std::string(static_cast<size_t>(kBarWidth - filled), '-') + "] " +
              std::to_string(p.Done) + "/" + std::to_string(p.Total);
    }
    ui_->SetProgressPrefix(line + "  ");
    ui_->ShowProgress(Text());
  }
  bool StopRequested() override { return InterruptSeen(); }
  bool EnterCode(PhoneLink& link, int pinState) override {
    if (ui_) ui_->EndProgress();
    return AskAndEnterCode(context_, link, pinState) != CodeEntry::NoInput;
  }
  // --replace-other, else a question on a terminal; a script is told.
  bool ReplaceOtherPhone(const PhoneIdentity& earlier, const PhoneIdentity& now) override {
    if (replaceOther_) return true;
    if (isatty(STDIN_FILENO) == 0) return false;
    if (ui_) ui_->EndProgress();
    // en: "The folder holds the backup of the phone A; replace it with the backup of B?"
    return Confirm(context_, "Ve složce je záloha telefonu " + Utf8(PhoneTitle(earlier)) +
                                 "; nahradit ji zálohou telefonu " + Utf8(PhoneTitle(now)) + "?");
  }
  void SetReplaceOther(bool replace) { replaceOther_ = replace; }
  void Done() {
    if (!ui_) return;
    ui_->SetProgressPrefix({});
    ui_->EndProgress();
  }

 private:
  Context& context_;
  TerminalUi* ui_;
  bool replaceOther_ = false;
};

// Why a file could not be written, in the user's words.
std::string FailureCause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "disk je plný";
    case EACCES:
    case EPERM:
      return "chybí oprávnění";
    case EROFS:
      return "disk je jen pro čtení";
    case EISDIR:
      return "v cestě je složka";
    case ENOENT:
    case ENOTDIR:
      return "složka neexistuje";
    case ELOOP:
      // en: "a symbolic link the program did not make is there"
      return "je tam symbolický odkaz, který program nevytvořil";
    default:
      return std::strerror(error);
  }
}

void PrintFolderBusy(Context& context, const std::string& folder) {
  context.Out() << "Se složkou " << folder
                << " právě pracuje jiná záloha nebo obnova; nic nebylo zapsáno.\n";
}

// What HoldBackupFolder found under the program's names and did not touch;
// false when the lock's name was taken, and nothing may be done.
bool ReportFolderHold(Context& context, const std::string& foreignLock,
                      const std::vector<std::string>& leftAlone) {
  for (const std::string& path : leftAlone) {
    // en: "Left alone (a symbolic link or another user's, not the program's folder): "
    context.Err() << "Ponecháno beze změny (symbolický odkaz nebo cizí, ne složka programu): "
                  << path << '\n';
  }
  if (foreignLock.empty()) return true;
  // en: "The backup's lock ... is not the program's file (a symbolic link, a folder or another
  // user's file); nothing was written."
  context.Err() << "Zámek zálohy " << foreignLock
                << " není soubor programu (symbolický odkaz, složka nebo cizí soubor); nic nebylo "
                   "zapsáno.\n";
  return false;
}

// The same list is written out in the usage text of the backup command at the end of these
// definitions, so a change to the kinds has to be made in both places.
constexpr const char* kKindNames =
    "phonebook, calls, sms, calendar, cards, logos, melodies, operators, info";

// --only LIST, or every kind; nullopt (a usage error said) for a name that
// is no kind.
std::optional<KindSet> TakeKinds(Context& context, std::vector<std::string>& args) {
  const std::string only = TakeValue(args, "--only");
  // An empty value is treated like a missing option and selects every kind. Nullopt is therefore
  // left for a list that did not parse, and callers turn it into kExitUsage without printing
  // again.
  if (only.empty()) return AllKinds();
  std::optional<KindSet> kinds = ParseKinds(only);
  if (!kinds) context.Usage("neznámý druh v " + only + " (druhy: " + kKindNames + ")");
  return kinds;
}

BackupPlace PlaceOf(Context& context, const std::string& folder) {
  Settings& settings = context.Settings();
  return folder.empty() ? ProfilePlace(settings) : FolderPlace(settings, folder);
}

const char* StateText(const KindReport& kind) {
  switch (kind.State) {
    case KindState::Complete:
      return "";
    case KindState::NotOffered:
      return "telefon nemá";
    case KindState::CutShort:
      switch (kind.Outcome) {
        case ReadOutcome::Refused:
          return "nenačteno celé: telefon odmítl příkaz";
        case ReadOutcome::NotAnswered:
          return "nenačteno celé: telefon neodpověděl";
        case ReadOutcome::Untrusted:
          // en: "not read whole: the phone's answer did not fit the question"
          return "nenačteno celé: odpověď telefonu neodpovídala dotazu";
        default:
          return "nenačteno celé";
      }
    case KindState::NotReached:
      return "nenačteno";
    case KindState::NotAsked:
      return "";
  }
  return "";
}

// "telefon odmítl příkaz při čtení (Zprávy SMS, Loga)".
std::string RefusedKinds(const BackupReport& report) {
  const auto kindsWith = [&](ReadOutcome outcome) {
    std::string kinds;
    for (int k = 0; k < kBackupKindCount; ++k) {
      if (report.Kinds[static_cast<size_t>(k)].Outcome != outcome) continue;
      kinds += (kinds.empty() ? "" : ", ") + Utf8(BackupKindTitle(KindAt(k)));
    }
    return kinds;
  };
  const std::string refused = kindsWith(ReadOutcome::Refused);
  const std::string untrusted = kindsWith(ReadOutcome::Untrusted);
  std::string text;
  if (!refused.empty() || untrusted.empty())
    text = "telefon odmítl příkaz při čtení (" + refused + ")";
  if (!untrusted.empty()) {
    // en: "the phone's answer did not fit the question when reading (...)"
    text += (text.empty() ? "" : "; ") +
            std::string("odpověď telefonu neodpovídala dotazu při čtení (") + untrusted + ")";
  }
  return text;
}

void PrintBackup(Context& context, const BackupReport& report) {
  const bool held = ReportFolderHold(context, report.ForeignLock, report.LeftAlone);
  std::ostream& out = context.Out();
  if (context.Options().json) {
    JsonWriter json(out);
    json.BeginObject()
        .Key("complete")
        .Value(report.Complete())
        .Key("stopped")
        .Value(report.Stopped);
    json.Key("phone_silent").Value(report.PhoneSilent).Key("folder").Value(report.Folder);
    json.Key("folder_busy").Value(report.FolderBusy).Key("refused").Value(report.Refused);
    json.Key("other_phone").Value(report.OtherPhone);
    if (report.WriteFailed) {
      json.Key("failed_file").Value(report.FailedFile);
      json.Key("failure").Value(FailureCause(report.FailedError));
    }
    json.Key("kinds").BeginArray();
    for (int k = 0; k < kBackupKindCount; ++k) {
      const KindReport& kind = report.Kinds[static_cast<size_t>(k)];
      if (kind.State == KindState::NotAsked) continue;
      json.BeginObject().Key("kind").Value(BackupKindName(KindAt(k)));
      json.Key("complete").Value(kind.State == KindState::Complete);
      if (kind.State == KindState::CutShort)
        json.Key("outcome").Value(ReadOutcomeName(kind.Outcome));
      json.Key("offered").Value(kind.State != KindState::NotOffered);
      json.Key("items").Value(kind.Items).Key("files").BeginArray();
      for (const std::string& file : kind.Files) json.Value(file);
      json.EndArray().EndObject();
    }
    json.EndArray().EndObject().Finish();
    return;
  }
  if (!held) return;
  if (report.FolderBusy) {
    PrintFolderBusy(context, report.Folder);
    return;
  }
  if (report.OtherPhone) {
    // en: "The folder ... holds the backup of another phone (A); this phone is B. Nothing was
    // written. --to FOLDER backs it up into another folder, --replace-other replaces that
    // backup."
    out << "Ve složce " << report.Folder << " je záloha jiného telefonu ("
        << Utf8(PhoneTitle(report.EarlierPhone)) << "); tento telefon je "
        << Utf8(PhoneTitle(report.Phone))
        << ". Nic nebylo zapsáno.\nZálohu do jiné složky uloží volba --to SLOŽKA, zálohu "
           "ve složce nahradí volba --replace-other.\n";
    return;
  }
  if (report.WriteFailed) {
    out << "Záloha nebyla dokončena: " << Utf8(MessageText(33)) << ": " << report.FailedFile << " ("
        << FailureCause(report.FailedError)
        << "). Nic nebylo zapsáno; dřívější soubory zůstaly beze změny.\n";
    return;
  }
  if (!report.Complete()) {
    out << "Záloha nebyla dokončena: "
        << (report.PhoneSilent ? std::string("telefon přestal odpovídat")
            : report.Stopped   ? std::string("přerušeno uživatelem")
                               : RefusedKinds(report))
        << ".\n";
    out << "Co bylo načteno, je ve složce " << report.Folder
        << "; dřívější soubory zůstaly beze změny.\n";
  } else {
    out << "Záloha telefonu: " << report.Folder << '\n';
  }
  for (int k = 0; k < kBackupKindCount; ++k) {
    const KindReport& kind = report.Kinds[static_cast<size_t>(k)];
    if (kind.State == KindState::NotAsked) continue;
    out << "  " << Utf8(BackupKindTitle(KindAt(k))) << ": ";
    if (kind.State == KindState::NotOffered || kind.State == KindState::NotReached) {
      out << StateText(kind) << '\n';
      continue;
    }
    out << kind.Items
        << (kind.State == KindState::CutShort ? std::string(", ") + StateText(kind) : "") << '\n';
    for (const std::string& file : kind.Files) out << "      " << file << '\n';
  }
}

// --exact: this run reads one position a command (the setting ExactReads),
// the record of the phone neither used nor written.
void TakeExact(Context& context, std::vector<std::string>& args) {
  // Changes the shared Settings object, which the backup and restore calls receive later, so this
  // has to run before them.
  if (TakeFlag(args, "--exact")) context.Settings().ExactReads = true;
}

int Backup(Context& context, std::vector<std::string>& args) {
  const std::string folder = TakeValue(args, "--to");
  const bool replaceOther = TakeFlag(args, "--replace-other");
  const auto kinds = TakeKinds(context, args);
  if (!kinds) return kExitUsage;
  TakeExact(context, args);
  if (const int usage = Leftovers(context, args)) return usage;
  const BackupPlace place = PlaceOf(context, folder);
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  TerminalObserver observer(context, *link);
  observer.SetReplaceOther(replaceOther);
  const BackupReport report =
      RunBackup(*link, *kinds, place, observer, context.Settings(), SystemDateTime());
  observer.Done();
  PrintBackup(context, report);
  return report.Complete() ? kExitOk : kExitFailed;
}

const char* OpSign(DiffOp op) {
  return op == DiffOp::Add ? "+" : op == DiffOp::Change ? "~" : "-";
}

void PrintItems(std::ostream& out, const std::vector<DiffItem>& items) {
  for (const DiffItem& item : items) {
    out << "      " << OpSign(item.Op) << ' ' << Utf8(item.Key) << "  " << Utf8(item.Label) << '\n';
  }
}

void PrintDiff(Context& context, const RestoreSession& session, KindSet asked, bool show) {
  std::ostream& out = context.Out();
  for (int k = 0; k < kBackupKindCount; ++k) {
    const BackupKind kind = KindAt(k);
    // A kind that was asked for but cannot be restored is skipped without a line.
    if (!HasKind(asked & RestorableKinds(), kind)) continue;
    out << "  " << Utf8(BackupKindTitle(kind)) << ": ";
    // Backup.Kinds tells what the backup holds, session.Kinds what takes part in the restore. A
    // kind in neither is missing from the backup, one just in the backup is missing from the
    // phone, and one in session.Kinds has a diff to show.
    if (!HasKind(session.Backup.Kinds, kind) && !HasKind(session.Kinds, kind)) {
      out << "záloha neobsahuje\n";
    } else if (!HasKind(session.Kinds, kind)) {
      out << "telefon nemá\n";
    } else {
      const KindDiff& diff = session.Diffs[static_cast<size_t>(k)];
      out << "přidat " << diff.Add << ", změnit " << diff.Change << ", smazat " << diff.Delete
          << '\n';
      if (show) PrintItems(out, diff.Items);
    }
  }
}

void PrintRestore(Context& context, const RestoreSession& session, const RestoreReport& report) {
  std::ostream& out = context.Out();
  if (context.Options().json) {
    JsonWriter json(out);
    json.BeginObject().Key("ok").Value(report.Ok()).Key("undo").Value(report.Undo.Folder);
    json.Key("kinds").BeginArray();
    for (int k = 0; k < kBackupKindCount; ++k) {
      if (!HasKind(session.Kinds, KindAt(k))) continue;
      const KindDiff& diff = session.Diffs[static_cast<size_t>(k)];
      const KindOutcome& outcome = report.Kinds[static_cast<size_t>(k)];
      json.BeginObject().Key("kind").Value(BackupKindName(KindAt(k)));
      json.Key("add")
          .Value(diff.Add)
          .Key("change")
          .Value(diff.Change)
          .Key("delete")
          .Value(diff.Delete);
      json.Key("written").Value(outcome.Written).Key("refused").Value(outcome.Refused);
      json.Key("unequal").Value(outcome.Unequal).EndObject();
    }
    json.EndArray().EndObject().Finish();
    return;
  }
  if (report.UndoFailed) {
    out << "Stav telefonu nelze uložit do " << report.Undo.Folder << "; nic nebylo zapsáno.\n";
    if (!report.Undo.FailedFile.empty())
      out << "  " << report.Undo.FailedFile << ": " << FailureCause(report.Undo.FailedError)
          << '\n';
    return;
  }
  out << "Stav telefonu před obnovou: " << report.Undo.Folder << '\n'
      << "  (vrátit: kavlor restore --from " << report.Undo.Folder << " --yes)\n";
  for (int k = 0; k < kBackupKindCount; ++k) {
    if (session.Diffs[static_cast<size_t>(k)].Empty()) continue;
    const KindOutcome& outcome = report.Kinds[static_cast<size_t>(k)];
    out << "  " << Utf8(BackupKindTitle(KindAt(k))) << ": zapsáno " << outcome.Written
        << ", odmítnuto " << outcome.Refused << ", nesouhlasí " << outcome.Unequal << '\n';
    PrintItems(out, outcome.Left);
  }
  if (report.PhoneSilent) out << "Obnova nebyla dokončena: telefon přestal odpovídat.\n";
  if (report.Stopped) out << "Obnova nebyla dokončena: přerušeno uživatelem.\n";
}

// Which files the list of the backup proved, and what it could not prove.
void PrintProof(Context& context, const BackupProof& proof, bool show) {
  std::ostream& out = context.Out();
  if (!proof.Unproved.empty()) {
    out << "Zálohu zapsala starší verze bez otisků souborů: soubory nelze ověřit, obnova se "
           "řídí jen počty položek.\n";  // en: "The backup was written by an earlier version
                                         // without file digests: the files cannot be proved,
                                         // the restore goes by the item counts alone."
  }
  for (const std::string& file : proof.Accepted) {
    out << "  Přijat změněný soubor (--accept-changed): " << file
        << '\n';  // en: "Changed file accepted (--accept-changed): "
  }
  if (!show) return;
  for (const std::string& file : proof.Proved)
    out << "  Ověřen otiskem: " << file << '\n';  // en: "Proved by its digest: "
  for (const std::string& file : proof.Unproved)
    out << "  Neověřen: " << file << '\n';  // en: "Not proved: "
}

int Restore(Context& context, std::vector<std::string>& args) {
  const std::string folder = TakeValue(args, "--from");
  const bool yes = TakeFlag(args, "--yes");
  const bool show = TakeFlag(args, "--show");
  BackupProof proof;
  proof.AcceptChanged = TakeFlag(args, "--accept-changed");
  const auto kinds = TakeKinds(context, args);
  if (!kinds) return kExitUsage;
  TakeExact(context, args);
  if (const int usage = Leftovers(context, args)) return usage;
  const BackupPlace place = PlaceOf(context, folder);
  const FolderHold held = HoldBackupFolder(place);
  if (!ReportFolderHold(context, held.ForeignLock, held.LeftAlone)) return kExitFailed;
  if (!held) {
    PrintFolderBusy(context, place.Folder);
    return kExitFailed;
  }
  PhoneLink* link = UnlockedLink(context);
  if (!link) return kExitFailed;
  TerminalObserver observer(context, *link);
  std::string error;
  std::optional<RestoreSession> session =
      PrepareRestore(*link, *kinds, place, observer, context.Settings(), error, &proof);
  observer.Done();
  if (!session && !proof.Changed.empty()) {
    context.Err() << "Soubor se od zálohy změnil: " << proof.Changed
                  << "; nic nebylo zapsáno.\n";  // en: "The file changed since the backup: ...;
                                                 // nothing was written."
    if (proof.ChangedRows) {
      context.Err() << "Místní seznam v dnešní podobě obnoví volba --accept-changed.\n";
      // en: "The option --accept-changed restores the local list as it is now."
    }
    return kExitFailed;
  }
  if (!session) {
    context.Err() << "Zálohu nelze načíst: " << error
                  << (proof.Problem.empty() ? std::string() : " (" + Utf8(proof.Problem) + ")")
                  << '\n';
    return kExitFailed;
  }
  if (!session->PhoneReadComplete()) {
    const BackupReport& read = session->PhoneRead;
    context.Err() << "Telefon nebyl načten celý"
                  << (read.PhoneSilent ? std::string(": telefon přestal odpovídat")
                      : read.Refused   ? ": " + RefusedKinds(read)
                                       : std::string())
                  << "; nic nebylo zapsáno.\n";
    return kExitFailed;
  }
  if (!context.Options().json) {
    context.Out() << "Obnova ze zálohy " << place.Folder << " — oproti telefonu:\n";
    PrintProof(context, session->Proof, show);
    PrintDiff(context, *session, *kinds, show);
  }
  if (session->NothingToDo()) {
    if (context.Options().json) {
      PrintRestore(context, *session, RestoreReport());
    } else {
      context.Out() << "Telefon odpovídá záloze; není co zapsat.\n";
    }
    return kExitOk;
  }
  if (!yes && !Confirm(context, "Zapsat změny do telefonu?")) {
    return context.Fail("not_confirmed", "Nic nebylo zapsáno.");
  }
  const DateTime now = SystemDateTime().Now();
  const BackupPlace undo = FolderPlace(context.Settings(), UndoFolder(place, now));
  const RestoreReport report =
      ApplyRestore(*link, *session, undo, observer, context.Settings(), SystemDateTime());
  StoreNameRecord(*link, context.Settings().ProgramDir);
  observer.Done();
  PrintRestore(context, *session, report);
  return report.Ok() ? kExitOk : kExitFailed;
}

const Registration backup{{"backup",
                           "backup [--to SLOŽKA] [--only "
                           "phonebook,calls,sms,calendar,cards,logos,melodies,operators,info] "
                           "[--exact] [--replace-other]",
                           "záloha celého telefonu do souborů programu", Backup,
                           "--to SLOŽKA  zálohuje do složky (jinak do složek profilu)\n"
                           "--only DRUHY  jen některé druhy, oddělené čárkami\n"
                           "--exact      čte po jedné položce, bez záznamu o telefonu\n"
                           "--replace-other  nahradí zálohu jiného telefonu ve složce\n"
                           // en: "replaces another phone's backup in the folder"
                           "--json       {complete, stopped, phone_silent, folder, other_phone, "
                           "kinds}"}};

const Registration restore{{"restore",
                            "restore [--from SLOŽKA] [--only ...] [--show] [--yes] [--exact] "
                            "[--accept-changed]",
                            "obnova telefonu ze zálohy (zapíše jen rozdíly)", Restore,
                            "--from SLOŽKA  obnoví ze složky (jinak ze složek profilu)\n"
                            "--only DRUHY   jen některé druhy, oddělené čárkami\n"
                            "--show         vypíše položky, které přidá, změní a smaže\n"
                            "--yes          zapíše bez ptaní\n"
                            "--exact        čte po jedné položce, bez záznamu o telefonu\n"
                            "--accept-changed  obnoví i místní seznam změněný od zálohy\n"
                            // en: "also restores a local list changed since the backup"
                            "--json         {ok, undo, kinds}"}};

}  // namespace
}  // namespace kavlor::cli
