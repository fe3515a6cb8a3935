// The dialog data store: value types, names without regard to case, durability across
// processes, two processes writing at once, and a damaged store file.
#include <QFile>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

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
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("kann nicht geschrieben werden"), std::string::npos) << reports[0];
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
