#include "ui/dialog_data_store.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "os/text.h"
#include "store_file_layer.h"
#include "ui/dialog.h"

namespace ui {
namespace {

constexpr int kBusyTimeoutMs = 15000;
constexpr int kOpenAttempts = 100;
constexpr int kOpenRetryMs = 50;
constexpr const char* kFileName = "dialogdata.sqlite3";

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
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

enum Kind { kText = 0, kNumber = 1 };

}  // namespace

struct DialogDataStore::Impl {
  std::string folder = DefaultDirectory();
  sqlite3* db = nullptr;
  std::function<void(const std::string&)> reporter;
  bool openFailedReported = false;
  bool writeFailedReported = false;

  std::string Path() const { return folder + "/" + kFileName; }

  void Report(const std::string& text) {
    if (reporter) {
      reporter(text);
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  }

  void CloseDb() {
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  enum class Health { Sound, Damaged, Unknown };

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
    int primary = sqlite3_errcode(db) & 0xFF;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return Health::Damaged;
    return Health::Unknown;
  }

  void ReportOpenFailure() {
    if (openFailedReported) return;
    openFailedReported = true;
    Report("Der Dialogdatenspeicher " + Path() + " kann nicht geöffnet werden.");
  }

  bool OpenFile() {
    QDir().mkpath(QString::fromStdString(folder));
    if (sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        StoreFileLayer()) != SQLITE_OK) {
      CloseDb();
      return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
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

  // Moves a damaged store aside, never deleting it, and says so once.
  void SetAside() {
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
  }

  bool Ensure() {
    if (db) return true;
    // Another host opening or creating the same store at this moment can make the check or
    // the preparation fail for a short while (a lock the busy handler does not wait for);
    // such a failure is tried again before it is reported.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
      if (!OpenFile()) break;  // no such folder or no right to it: waiting does not help
      Health health = Check();
      if (health == Health::Damaged) {
        SetAside();
        if (!OpenFile()) break;
        health = Health::Sound;
      }
      if (health == Health::Sound && Prepare()) return true;
      CloseDb();
    }
    ReportOpenFailure();
    return false;
  }

  bool Read(const std::string& section, const std::string& name, Kind kind, std::string* text,
            uint32_t* number) {
    if (!Ensure()) return false;
    Statement q(db,
                "SELECT kind, text_value, number_value FROM dialog_data "
                "WHERE section_key = ?1 AND name_key = ?2");
    if (!q.ok()) return false;
    q.Bind(1, os::FoldCase(section));
    q.Bind(2, os::FoldCase(name));
    if (q.Step() != SQLITE_ROW || sqlite3_column_int(q.get(), 0) != kind) return false;
    if (text) {
      const unsigned char* t = sqlite3_column_text(q.get(), 1);
      *text = t ? reinterpret_cast<const char*>(t) : "";
    }
    if (number) *number = static_cast<uint32_t>(sqlite3_column_int64(q.get(), 2));
    return true;
  }

  bool Write(const std::string& section, const std::string& name, Kind kind,
             const std::string& text, uint32_t number) {
    if (!Ensure()) return false;
    Statement q(db,
                "INSERT INTO dialog_data(section_key, name_key, section, name, kind, text_value, "
                "number_value) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                "ON CONFLICT(section_key, name_key) DO UPDATE SET section = ?3, name = ?4, "
                "kind = ?5, text_value = ?6, number_value = ?7");
    if (!q.ok()) {
      ReportWriteOutcome(false, section, name);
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
    const bool written = q.Step() == SQLITE_DONE;
    ReportWriteOutcome(written, section, name);
    return written;
  }

  // A failed write (the transaction is rolled back, the store keeps the old value) is
  // reported once until a write succeeds again.
  void ReportWriteOutcome(bool written, const std::string& section, const std::string& name) {
    if (written) {
      writeFailedReported = false;
      return;
    }
    if (writeFailedReported) return;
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
  impl_->writeFailedReported = false;
}

std::string DialogDataStore::FilePath() const { return impl_->Path(); }

void DialogDataStore::SetReporter(std::function<void(const std::string&)> reporter) {
  impl_->reporter = std::move(reporter);
}

void DialogDataStore::Close() { impl_->CloseDb(); }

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
