// The dialog data store: value types, names without regard to case, durability across
// processes, two processes writing at once, a damaged store file, a store held by another
// host, a store that can only be read, and a foreign table of the store's name.
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

#include "os/file_calls.h"
#include "ui/dialog.h"
#include "ui/dialog_data_store.h"
#include "ui_test_support.h"

namespace {

auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new uitest::QtEnvironment);

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    store().SetDirectory(dir_.path().toStdString());
    store().SetReporter([this](const std::string& text) { reports.push_back(text); });
  }
  void TearDown() override {
    store().Close();
    store().SetReporter(nullptr);
  }
  static ui::DialogDataStore& store() { return ui::DialogDataStore::Instance(); }
  QString StoreFile() const { return dir_.filePath("dialogdata.sqlite3"); }

  bool RunWriter(const QString& prefix, int count) {
    QProcess writer;
    writer.start(QString::fromStdString(uitest::BinaryDir() + "/bin/ui_store_writer"),
                 {dir_.path(), "wk_zelvant", prefix, QString::number(count)});
    return writer.waitForFinished(60000) && writer.exitCode() == 0;
  }

  QTemporaryDir dir_;
  std::vector<std::string> reports;
};

TEST_F(StoreTest, TextsAndNumbersUnderNamesWithoutRegardToCase) {
  EXPECT_TRUE(store().SetText("wk_zelvant", "TitleBlockName", "SCHRIFTFELD"));
  EXPECT_TRUE(store().SetNumber("wk_zelvant", "PartListFreeRows", static_cast<uint32_t>(-1)));
  EXPECT_TRUE(store().SetText("Größen", "Maß", "ä"));
  std::string text;
  uint32_t number = 0;
  EXPECT_TRUE(store().GetText("WK_ZELVANT", "TitleBlockname", text));
  EXPECT_EQ(text, "SCHRIFTFELD");
  EXPECT_TRUE(store().GetNumber("wk_zelvant", "partlistfreerows", number));
  EXPECT_EQ(static_cast<int32_t>(number), -1);
  EXPECT_TRUE(store().GetText("GRÖßEN", "MAß", text));  // umlauts fold too
  EXPECT_EQ(text, "ä");
  // Missing values and values of the other type are absent; nothing is changed on a miss.
  text = "unverändert";
  EXPECT_FALSE(store().GetText("wk_zelvant", "Fehlt", text));
  EXPECT_FALSE(store().GetText("wk_zelvant", "PartListFreeRows", text));
  EXPECT_FALSE(store().GetNumber("wk_zelvant", "TitleBlockName", number));
  EXPECT_FALSE(store().GetText("anderer_abschnitt", "TitleBlockName", text));
  EXPECT_EQ(text, "unverändert");
  // A write replaces, also with another type.
  EXPECT_TRUE(store().SetNumber("wk_zelvant", "TITLEBLOCKNAME", 5));
  EXPECT_TRUE(store().GetNumber("wk_zelvant", "TitleBlockName", number));
  EXPECT_EQ(number, 5u);
  EXPECT_TRUE(reports.empty());
}

TEST_F(StoreTest, DialogReachesItsSectionByItsName) {
  uitest::TestResources();
  CAcUiDialog dialog(100);
  dialog.SetDialogName("wk_zelvant");
  EXPECT_TRUE(dialog.SetDialogData("CurrentConfigTab", 2u));
  EXPECT_TRUE(dialog.SetDialogData("WorksheetName", "Stückliste"));
  CAcUiDialog other(100);
  other.SetDialogName("WK_Zelvant");
  uint32_t tab = 0;
  std::string sheet;
  EXPECT_TRUE(other.GetDialogData("currentconfigtab", tab));
  EXPECT_TRUE(other.GetDialogData("worksheetname", sheet));
  EXPECT_EQ(tab, 2u);
  EXPECT_EQ(sheet, "Stückliste");
}

TEST_F(StoreTest, WritesOfAnotherProcessAreDurableWhenItsCallsReturn) {
  ASSERT_TRUE(RunWriter("Wert", 20));
  std::string text;
  uint32_t number = 0;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(store().GetText("wk_zelvant", "wert" + std::to_string(i), text)) << i;
    EXPECT_EQ(text, "t" + std::to_string(i));
    ASSERT_TRUE(store().GetNumber("wk_zelvant", "WERT" + std::to_string(i) + "N", number));
    EXPECT_EQ(number, static_cast<uint32_t>(i));
  }
}

TEST_F(StoreTest, TwoProcessesWritingAtOnceLoseNothing) {
  const int count = 150;
  QProcess a, b;
  QString exe = QString::fromStdString(uitest::BinaryDir() + "/bin/ui_store_writer");
  a.start(exe, {dir_.path(), "wk_zelvant", "a", QString::number(count)});
  b.start(exe, {dir_.path(), "wk_zelvant", "b", QString::number(count)});
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  int found = 0;
  std::string text;
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < count; ++i) {
      found += store().GetText("wk_zelvant", prefix + std::to_string(i), text);
    }
  }
  EXPECT_EQ(found, 2 * count);
}

TEST_F(StoreTest, DamagedFileIsReportedOnceAndSetAsideNotEmptied) {
  const QByteArray garbage(8192, 'x');
  {
    QFile f(StoreFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
  }
  std::string text;
  EXPECT_FALSE(store().GetText("wk_zelvant", "TitleBlockName", text));
  EXPECT_TRUE(store().SetText("wk_zelvant", "TitleBlockName", "NEU"));
  EXPECT_TRUE(store().GetText("wk_zelvant", "TitleBlockName", text));
  EXPECT_EQ(text, "NEU");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("beschädigt"), std::string::npos);
  QStringList aside = QDir(dir_.path()).entryList({"dialogdata.sqlite3.beschaedigt-*"});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(dir_.filePath(aside[0]));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), garbage);
  // Opened again later: the new store is sound, nothing more is reported.
  store().Close();
  EXPECT_TRUE(store().GetText("wk_zelvant", "TitleBlockName", text));
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(StoreTest, UnusableFolderIsReportedOnceAndWritesFail) {
  store().SetDirectory("/proc/version/kein-ordner");
  std::string text;
  EXPECT_FALSE(store().SetText("s", "n", "v"));
  EXPECT_FALSE(store().GetText("s", "n", text));
  EXPECT_EQ(reports.size(), 1u);
}

// Another connection to the store file, as another host holds it.
class OtherHost {
 public:
  explicit OtherHost(const QString& file) {
    EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &db_), SQLITE_OK);
  }
  ~OtherHost() { sqlite3_close(db_); }
  OtherHost(const OtherHost&) = delete;
  OtherHost& operator=(const OtherHost&) = delete;
  bool Exec(const char* sql) {
    char* message = nullptr;
    const bool ok = sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK;
    EXPECT_TRUE(ok) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
    return ok;
  }
  // The number of rows of `table`, -1 when it cannot be counted.
  int Count(const char* table) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    int count = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      count = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return count;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Lets this thread meet file permissions as an ordinary user does (root passes them
// otherwise), for as long as the object lives.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    if (geteuid() != 0) return;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) |
                              (1u << CAP_FOWNER));
    dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~AsOrdinaryUser() {
    if (dropped_) syscall(SYS_capset, &header_, saved_);
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
  bool Works() const { return geteuid() != 0 || dropped_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool dropped_ = false;
};

bool Mentions(const std::vector<std::string>& reports, const char* text) {
  return reports.size() == 1 && reports[0].find(text) != std::string::npos;
}

// A store another host holds: all calls of one command together wait no longer than the
// budget, fail, and say so once; the next command tries again and works once it is free.
TEST_F(StoreTest, HeldStoreCostsACommandItsBudgetOnceAndIsSaidOnce) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    bool openBefore;  // the store was open when the other host took it
    const char* hold;
  } cases[] = {
      {"gesperrt vor dem Öffnen", false, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                         "INSERT INTO dialog_data VALUES('x','x','x','x',0,'',0)"},
      {"Schreibsperre nach dem Öffnen", true, "BEGIN IMMEDIATE;"
                                              "INSERT INTO dialog_data VALUES('x','x','x','x',0,'',0)"},
  };
  const milliseconds budget(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(dir_.path()).removeRecursively();
    QDir().mkpath(dir_.path());
    store().SetDirectory(dir_.path().toStdString());
    store().SetWaitBudget(budget);
    ASSERT_TRUE(store().SetText("wk_zelvant", "Vorher", "da"));
    if (!c.openBefore) store().Close();
    reports.clear();
    {
      OtherHost other(StoreFile());
      ASSERT_TRUE(other.Exec(c.hold));
      for (int command = 0; command < 2; ++command) {
        const auto start = steady_clock::now();
        store().BeginCommand();
        std::string text;
        uint32_t number = 0;
        EXPECT_FALSE(store().SetText("wk_zelvant", "Neu", "v"));
        EXPECT_FALSE(store().GetText("wk_zelvant", "Vorher", text));
        EXPECT_FALSE(store().GetNumber("wk_zelvant", "Zahl", number));
        EXPECT_FALSE(store().SetNumber("wk_zelvant", "Zahl", 3));
        store().EndCommand();
        // Four calls of one command: at most one budget of waiting, however many calls.
        EXPECT_LT(steady_clock::now() - start, budget + seconds(3));
        EXPECT_EQ(reports.size(), static_cast<size_t>(command + 1));
      }
      ASSERT_FALSE(reports.empty());
      EXPECT_NE(reports[0].find("gesperrt"), std::string::npos) << reports[0];
    }
    reports.clear();
    store().BeginCommand();
    std::string text;
    EXPECT_TRUE(store().SetText("wk_zelvant", "Neu", "v"));
    EXPECT_TRUE(store().GetText("wk_zelvant", "Vorher", text));
    store().EndCommand();
    EXPECT_EQ(text, "da");
    EXPECT_TRUE(reports.empty());
  }
  store().SetWaitBudget(seconds(15));
}

// A store that can only be read gives its values; writes fail at once; said once.
TEST_F(StoreTest, ReadOnlyStoreIsReadAndItsWritesFail) {
  struct Case {
    const char* name;
    bool folderReadOnly;
  } cases[] = {{"Ordner schreibgeschützt", true}, {"Datei schreibgeschützt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    store().SetDirectory(dir.path().toStdString());
    ASSERT_TRUE(store().SetText("wk_zelvant", "TitleBlockName", "SCHRIFTFELD"));
    ASSERT_TRUE(store().SetNumber("wk_zelvant", "CurrentConfigTab", 2));
    store().Close();  // the last connection leaves the bare database file
    reports.clear();
    const QString target = c.folderReadOnly ? dir.path() : dir.filePath("dialogdata.sqlite3");
    const QFile::Permissions before = QFile::permissions(target);
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther));
    {
      AsOrdinaryUser user;
      ASSERT_TRUE(user.Works());
      const auto start = std::chrono::steady_clock::now();
      store().BeginCommand();
      std::string text;
      uint32_t number = 0;
      EXPECT_TRUE(store().GetText("wk_zelvant", "titleblockname", text));
      EXPECT_FALSE(store().SetText("wk_zelvant", "TitleBlockName", "NEU"));
      EXPECT_TRUE(store().GetNumber("wk_zelvant", "CurrentConfigTab", number));
      store().EndCommand();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
      EXPECT_EQ(text, "SCHRIFTFELD");
      EXPECT_EQ(number, 2u);
      EXPECT_TRUE(Mentions(reports, "nur gelesen")) << (reports.empty() ? "" : reports[0]);
      store().Close();
    }
    QFile::setPermissions(target, before);
  }
}

// A table of the store's name that this program did not make is left as it is and not
// used; said once.
TEST_F(StoreTest, ForeignTableOfTheStoresNameIsSaidOnceAndKept) {
  {
    OtherHost other(StoreFile());
    ASSERT_TRUE(other.Exec("CREATE TABLE dialog_data(schluessel TEXT, wert TEXT);"
                           "INSERT INTO dialog_data VALUES('TitleBlockName', 'fremd')"));
  }
  std::string text;
  EXPECT_FALSE(store().GetText("wk_zelvant", "TitleBlockName", text));
  EXPECT_FALSE(store().SetText("wk_zelvant", "TitleBlockName", "NEU"));
  store().BeginCommand();
  EXPECT_FALSE(store().GetText("wk_zelvant", "TitleBlockName", text));
  store().EndCommand();
  EXPECT_TRUE(Mentions(reports, "fremde Tabelle dialog_data")) << (reports.empty() ? "" : reports[0]);
  store().Close();
  OtherHost other(StoreFile());
  EXPECT_EQ(other.Count("dialog_data"), 1);
  EXPECT_TRUE(QDir(dir_.path()).entryList({"dialogdata.sqlite3.beschaedigt-*"}).isEmpty());
}

// Each write, sync, truncation and deletion of the store's files failing in turn, at every
// occurrence during one write and the closing after it: the write either fails and says so
// once, or succeeds; opened again, the store holds the new value exactly when its write
// succeeded, and every other value as it was.
TEST_F(StoreTest, EveryFailingFileCallKeepsTheStoredValues) {
  using os::file::Call;
  ASSERT_TRUE(store().SetText("wk_zelvant", "PartListTemplate", "alt.xlt"));
  ASSERT_TRUE(store().SetNumber("wk_zelvant", "PartListFreeRows", 7));
  store().Close();
  std::string stored = "alt.xlt";
  for (Call call : {Call::Write, Call::Sync, Call::Truncate, Call::Unlink}) {
    int failures = 0;
    for (int n = 1; n < 500; ++n) {
      SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(call) << ", " << n);
      reports.clear();
      store().SetDirectory(dir_.path().toStdString());  // reports anew
      const std::string wanted = "neu" + std::to_string(n) + ".xlt";
      bool written = false;
      bool fired = false;
      {
        os::file::ScopedFileFault fault(call, n, EIO);
        written = store().SetText("wk_zelvant", "PartListTemplate", wanted);
        store().Close();
        fired = fault.Fired();
      }
      if (!fired) {
        EXPECT_TRUE(written);
        stored = wanted;
        break;
      }
      if (written) {
        stored = wanted;
        EXPECT_TRUE(reports.empty());
      } else {
        ++failures;
        // Said once: as a failed write, or as a store that could not be opened when the
        // fault met the opening.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(Mentions(reports, "kann nicht geschrieben werden") ||
                    Mentions(reports, "kann nicht geöffnet werden"))
            << reports[0];
      }
      std::string text;
      uint32_t rows = 0;
      EXPECT_TRUE(store().GetText("wk_zelvant", "PartListTemplate", text));
      EXPECT_EQ(text, stored);
      EXPECT_TRUE(store().GetNumber("wk_zelvant", "PartListFreeRows", rows));
      EXPECT_EQ(rows, 7u);
      store().Close();
    }
    if (call == Call::Write || call == Call::Sync) {
      EXPECT_GT(failures, 0);
    }
  }
  EXPECT_TRUE(QDir(dir_.path()).entryList({"*beschaedigt*"}).isEmpty());
}

}  // namespace
