#include "ui/dialog_data_store.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "os/text.h"
#include "store_file_layer.h"
#include "ui/dialog.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kDefaultWaitBudget{15000};
constexpr std::chrono::milliseconds kWaitStep{10};
constexpr const char* kFileName = "dialogdata.sqlite3";
constexpr const char* kTableName = "dialog_data";

std::string DefaultDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/cadhost";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.config/cadhost";
}

// A prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  void Bind(int i, const std::string& text) {
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int i, long long number) { sqlite3_bind_int64(stmt_, i, number); }
  int Step() { return sqlite3_step(stmt_); }
  // Makes a kept statement ready for its next use; ends the transaction a step began.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a kept statement when a call is done with it, on every path.
class ResetWhenDone {
 public:
  explicit ResetWhenDone(Statement& statement) : statement_(statement) {}
  ~ResetWhenDone() { statement_.Reset(); }
  ResetWhenDone(const ResetWhenDone&) = delete;
  ResetWhenDone& operator=(const ResetWhenDone&) = delete;

 private:
  Statement& statement_;
};

enum Kind { kText = 0, kNumber = 1 };

bool IsBusy(int code) {
  const int primary = code & 0xFF;
  // A lock race of two hosts in WAL mode is reported as a protocol error; it passes too.
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_PROTOCOL;
}

// Errors that say this process may not write the store (the file or its folder).
bool IsNoWrite(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
         primary == SQLITE_AUTH;
}

// "file:" URI of a path, for opening with URI parameters.
std::string FileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0xF];
    }
  }
  return uri;
}

}  // namespace

struct DialogDataStore::Impl {
  std::string folder = DefaultDirectory();
  sqlite3* db = nullptr;
  // The read query, prepared once per connection instead of once per value (the export's
  // start reads some 45 values); reset after each read, so that it holds no read transaction
  // between reads.
  std::unique_ptr<Statement> readQuery;
  bool readOnly = false;
  std::function<void(const std::string&)> reporter;
  // Said once per folder.
  bool openFailedReported = false;
  bool readOnlyReported = false;
  bool foreignReported = false;
  bool writeFailedReported = false;  // until a write succeeds again
  // The current command: how long it has waited, and whether a call of it failed.
  int commandDepth = 0;
  std::chrono::milliseconds waitBudget = kDefaultWaitBudget;
  Clock::duration waited{};
  bool failedInCommand = false;
  bool busyReported = false;

  std::string Path() const { return folder + "/" + kFileName; }

  void Report(const std::string& text) {
    if (reporter) {
      reporter(text);
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  }

  void StartCommand() {
    waited = {};
    failedInCommand = false;
    busyReported = false;
  }

  // Each call outside a command is a command of its own.
  void StartCall() {
    if (commandDepth == 0) StartCommand();
  }

  void CloseDb() {
    readQuery.reset();  // a connection with a statement left would not close
    if (db) sqlite3_close(db);
    db = nullptr;
    readOnly = false;
  }

  // Waits a little for another process, within what is left of the command's budget; false
  // when nothing is left.
  bool WaitABit() {
    const Clock::duration left = waitBudget - waited;
    if (left <= Clock::duration::zero()) return false;
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::min<Clock::duration>(left, kWaitStep));
    waited += Clock::now() - start;
    return true;
  }

  static int WaitWhileBusy(void* self, int) { return static_cast<Impl*>(self)->WaitABit() ? 1 : 0; }

  // The store is held by another process beyond the budget: nothing more is tried in this
  // command.
  void FailBusy() {
    failedInCommand = true;
    if (busyReported) return;
    busyReported = true;
    Report("Der Dialogdatenspeicher " + Path() +
           " ist von einem anderen Programm gesperrt; in diesem Befehl werden keine Dialogdaten "
           "gelesen oder gespeichert.");
  }

  void ReportOpenFailure() {
    if (openFailedReported) return;
    openFailedReported = true;
    Report("Der Dialogdatenspeicher " + Path() + " kann nicht geöffnet werden.");
  }

  void ReportReadOnly() {
    if (readOnlyReported) return;
    readOnlyReported = true;
    Report("Der Dialogdatenspeicher " + Path() +
           " kann nur gelesen werden; Änderungen der Dialogdaten werden nicht gespeichert.");
  }

  void ReportForeignTable() {
    if (foreignReported) return;
    foreignReported = true;
    Report("Der Dialogdatenspeicher " + Path() + " enthält eine fremde Tabelle " + kTableName +
           "; er wird nicht benutzt.");
  }

  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  enum class Health { Sound, Damaged, Busy, NoWrite, Failed };

  // Damaged only when SQLite says the file is no database or is corrupt; a busy or locked
  // file is not damaged.
  Health Check() {
    Statement check(db, "PRAGMA quick_check");
    int code = check.ok() ? check.Step() : sqlite3_errcode(db);
    if (code == SQLITE_ROW) {
      const unsigned char* answer = sqlite3_column_text(check.get(), 0);
      bool ok = answer && std::string(reinterpret_cast<const char*>(answer)) == "ok";
      return ok ? Health::Sound : Health::Damaged;
    }
    const int error = sqlite3_errcode(db);
    const int primary = error & 0xFF;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return Health::Damaged;
    if (IsBusy(error)) return Health::Busy;
    return IsNoWrite(error) ? Health::NoWrite : Health::Failed;
  }

  bool OpenWith(const std::string& name, int flags) {
    CloseDb();
    if (sqlite3_open_v2(name.c_str(), &db, flags, StoreFileLayer()) != SQLITE_OK) {
      CloseDb();
      return false;
    }
    sqlite3_busy_handler(db, &Impl::WaitWhileBusy, this);
    return true;
  }

  bool OpenFile() {
    QDir().mkpath(QString::fromStdString(folder));
    if (!OpenWith(Path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return false;
    readOnly = sqlite3_db_readonly(db, "main") == 1;  // a file we may not write
    return true;
  }

  bool Prepare() {
    return Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL") &&
           Exec("CREATE TABLE IF NOT EXISTS dialog_data("
                "section_key TEXT NOT NULL, name_key TEXT NOT NULL,"
                "section TEXT NOT NULL, name TEXT NOT NULL,"
                "kind INTEGER NOT NULL, text_value TEXT, number_value INTEGER,"
                "PRIMARY KEY(section_key, name_key))");
  }

  // Whether a table dialog_data, where there is one, has the columns this program reads and
  // writes (a missing table is no foreign one).
  bool TableIsOurs() {
    Statement columns(db, "PRAGMA table_info(dialog_data)");
    if (!columns.ok()) return false;
    std::set<std::string> names;
    while (columns.Step() == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(columns.get(), 1);
      if (name) names.insert(os::FoldCase(reinterpret_cast<const char*>(name)));
    }
    if (names.empty()) return true;
    for (const char* wanted :
         {"section_key", "name_key", "section", "name", "kind", "text_value", "number_value"}) {
      if (!names.count(wanted)) return false;
    }
    return true;
  }

  // Moves a damaged store aside, never deleting it, and says so once.
  bool SetAside() {
    CloseDb();
    QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString original = QString::fromStdString(Path());
    QString aside = original + ".beschaedigt-" + stamp;
    for (int n = 2; QFile::exists(aside); ++n) aside = original + ".beschaedigt-" + stamp + "-" + QString::number(n);
    bool moved = QFile::rename(original, aside);
    for (const char* suffix : {"-wal", "-shm"}) {
      if (QFile::exists(original + suffix)) QFile::rename(original + suffix, aside + suffix);
    }
    if (moved) {
      Report("Der Dialogdatenspeicher " + Path() + " ist beschädigt. Er wurde als " +
             aside.toStdString() + " beiseitegelegt; ein neuer Speicher wird angelegt.");
    }
    return moved;
  }

  enum class Opened { Ready, Busy, Unusable };

  // The store for reading only: as a read-only connection, or, in a folder where SQLite
  // cannot make its shared-memory file, as the file stands on disk.
  Opened OpenReadOnly() {
    for (const bool asOnDisk : {false, true}) {
      const bool opened = asOnDisk ? OpenWith(FileUri(Path()) + "?immutable=1",
                                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
                                   : OpenWith(Path(), SQLITE_OPEN_READONLY);
      if (!opened) continue;
      const Health health = Check();
      if (health == Health::Busy) return Opened::Busy;
      if (health != Health::Sound) continue;
      readOnly = true;
      if (!TableIsOurs()) return Foreign();
      ReportReadOnly();
      return Opened::Ready;
    }
    return Unusable();
  }

  Opened Foreign() {
    CloseDb();
    ReportForeignTable();
    return Opened::Unusable;
  }

  Opened Unusable() {
    CloseDb();
    ReportOpenFailure();
    return Opened::Unusable;
  }

  Opened TryOpen() {
    if (!OpenFile()) return OpenReadOnly();
    Health health = Check();
    if (health == Health::Damaged && SetAside()) {
      if (!OpenFile()) return OpenReadOnly();
      health = Health::Sound;
    }
    switch (health) {
      case Health::Sound:
        break;
      case Health::Busy:
        CloseDb();
        return Opened::Busy;
      case Health::Failed:
        return Unusable();
      case Health::Damaged:  // and could not be set aside
      case Health::NoWrite:  // a folder where SQLite cannot make its journal files
        return OpenReadOnly();
    }
    if (readOnly) return OpenReadOnly();  // a file this process may not write
    if (!TableIsOurs()) return Foreign();
    if (Prepare()) return Opened::Ready;
    const int error = sqlite3_errcode(db);
    if (IsBusy(error)) {
      CloseDb();
      return Opened::Busy;
    }
    return IsNoWrite(error) ? OpenReadOnly() : Unusable();
  }

  bool Ensure() {
    if (failedInCommand) return false;
    if (db) return true;
    for (;;) {
      switch (TryOpen()) {
        case Opened::Ready:
          return true;
        case Opened::Unusable:
          failedInCommand = true;
          return false;
        case Opened::Busy:
          // Another host opening or creating the same store at this moment; waited for
          // within the command's budget.
          if (WaitABit()) continue;
          FailBusy();
          return false;
      }
    }
  }

  // After a statement: a held store ends the command's use of it.
  void NoteFailure(int code) {
    if (IsBusy(code)) FailBusy();
  }

  bool Read(const std::string& section, const std::string& name, Kind kind, std::string* text,
            uint32_t* number) {
    StartCall();
    if (!Ensure()) return false;
    if (!readQuery) {
      readQuery = std::make_unique<Statement>(db,
                                              "SELECT kind, text_value, number_value FROM "
                                              "dialog_data WHERE section_key = ?1 AND name_key = ?2");
      if (!readQuery->ok()) {  // a read-only store without the table has no values
        readQuery.reset();
        NoteFailure(sqlite3_errcode(db));
        return false;
      }
    }
    Statement& q = *readQuery;
    const ResetWhenDone reset(q);
    q.Bind(1, os::FoldCase(section));
    q.Bind(2, os::FoldCase(name));
    const int step = q.Step();
    if (step != SQLITE_ROW) {
      if (step != SQLITE_DONE) NoteFailure(step);
      return false;
    }
    if (sqlite3_column_int(q.get(), 0) != kind) return false;
    if (text) {
      const unsigned char* t = sqlite3_column_text(q.get(), 1);
      *text = t ? reinterpret_cast<const char*>(t) : "";
    }
    if (number) *number = static_cast<uint32_t>(sqlite3_column_int64(q.get(), 2));
    return true;
  }

  bool Write(const std::string& section, const std::string& name, Kind kind,
             const std::string& text, uint32_t number) {
    StartCall();
    if (!Ensure() || readOnly) return false;
    Statement q(db,
                "INSERT INTO dialog_data(section_key, name_key, section, name, kind, text_value, "
                "number_value) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                "ON CONFLICT(section_key, name_key) DO UPDATE SET section = ?3, name = ?4, "
                "kind = ?5, text_value = ?6, number_value = ?7");
    if (!q.ok()) {
      NoteWriteFailure(sqlite3_errcode(db), section, name);
      return false;
    }
    q.Bind(1, os::FoldCase(section));
    q.Bind(2, os::FoldCase(name));
    q.Bind(3, section);
    q.Bind(4, name);
    q.Bind(5, static_cast<long long>(kind));
    if (kind == kText) {
      q.Bind(6, text);
    } else {
      q.Bind(7, static_cast<long long>(number));
    }
    const int step = q.Step();
    if (step == SQLITE_DONE) {
      writeFailedReported = false;
      return true;
    }
    NoteWriteFailure(step, section, name);
    return false;
  }

  // A write that failed for another reason than a busy store (a full disk, a failed sync)
  // was rolled back, so the store keeps the old value; said once until a write succeeds.
  void NoteWriteFailure(int code, const std::string& section, const std::string& name) {
    NoteFailure(code);
    if (IsBusy(code) || writeFailedReported) return;
    writeFailedReported = true;
    Report("Der Dialogdatenspeicher " + Path() + " kann nicht geschrieben werden; der Wert " +
           section + "/" + name + " bleibt, wie er war.");
  }
};

DialogDataStore::DialogDataStore() : impl_(std::make_unique<Impl>()) {}
DialogDataStore::~DialogDataStore() { impl_->CloseDb(); }

DialogDataStore& DialogDataStore::Instance() {
  static DialogDataStore store;
  return store;
}

void DialogDataStore::SetDirectory(const std::string& folder) {
  impl_->CloseDb();
  impl_->folder = folder;
  impl_->openFailedReported = false;
  impl_->readOnlyReported = false;
  impl_->foreignReported = false;
  impl_->writeFailedReported = false;
  impl_->StartCommand();
}

std::string DialogDataStore::FilePath() const { return impl_->Path(); }

void DialogDataStore::SetReporter(std::function<void(const std::string&)> reporter) {
  impl_->reporter = std::move(reporter);
}

void DialogDataStore::Close() { impl_->CloseDb(); }

void DialogDataStore::BeginCommand() {
  if (impl_->commandDepth++ == 0) impl_->StartCommand();
}

void DialogDataStore::EndCommand() {
  if (impl_->commandDepth == 0) return;
  if (--impl_->commandDepth == 0) impl_->StartCommand();
}

void DialogDataStore::SetWaitBudget(std::chrono::milliseconds budget) {
  impl_->waitBudget = budget;
}

bool DialogDataStore::GetText(const std::string& section, const std::string& name, std::string& value) {
  return impl_->Read(section, name, kText, &value, nullptr);
}

bool DialogDataStore::GetNumber(const std::string& section, const std::string& name, uint32_t& value) {
  return impl_->Read(section, name, kNumber, nullptr, &value);
}

bool DialogDataStore::SetText(const std::string& section, const std::string& name,
                              const std::string& value) {
  return impl_->Write(section, name, kText, value, 0);
}

bool DialogDataStore::SetNumber(const std::string& section, const std::string& name, uint32_t value) {
  return impl_->Write(section, name, kNumber, {}, value);
}

}  // namespace ui

// ---- CAcUiDialog's store access

bool CAcUiDialog::GetDialogData(const std::string& valueName, std::string& value) const {
  return ui::DialogDataStore::Instance().GetText(dialogName_, valueName, value);
}

bool CAcUiDialog::GetDialogData(const std::string& valueName, uint32_t& value) const {
  return ui::DialogDataStore::Instance().GetNumber(dialogName_, valueName, value);
}

bool CAcUiDialog::SetDialogData(const std::string& valueName, const std::string& value) {
  return ui::DialogDataStore::Instance().SetText(dialogName_, valueName, value);
}

bool CAcUiDialog::SetDialogData(const std::string& valueName, uint32_t value) {
  return ui::DialogDataStore::Instance().SetNumber(dialogName_, valueName, value);
}
