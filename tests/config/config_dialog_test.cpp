// The configuration dialog in this process, on drawings read from small DXF texts: the BOM
// standard's captions and marks on the part references tab, the messages the user sees, and
// help by tab and by control.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/dxf/drawing.h"
#include "cad/dxf/text_format.h"
#include "cad/editor.h"
#include "cad/hostui.h"
#include "config/config_dialog.h"
#include "config/title_block_pick.h"
#include "drawing_builder.h"
#include "dxf_samples.h"
#include "resources/zelvant_resources.h"
#include "temp_folder.h"
#include "settings/export_settings.h"
#include "ui/data_exchange.h"
#include "ui/dialog_data_store.h"
#include "ui/help.h"
#include "ui/resources.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using uitest::Script;
using uitest::ScriptScope;

// Registers the module's resources once per test process, after the Qt set-up of the base class.
// `instance` is null until SetUp has run, so read it only from running tests, not from static
// initializers.
class ModuleEnvironment : public uitest::QtEnvironment {
 public:
  void SetUp() override {
    QtEnvironment::SetUp();
    instance = RegisterZelvantResources();
    ASSERT_NE(instance, nullptr);
  }
  void* instance = nullptr;
};
// Registered during static initialization, before the tests start. GoogleTest takes ownership and
// deletes the environment, so nothing here may delete it; the cast gets back the derived type that
// AddGlobalTestEnvironment returns as its base.
auto* const kModule =
    static_cast<ModuleEnvironment*>(::testing::AddGlobalTestEnvironment(new ModuleEnvironment));

const std::string kHelpFile = uitest::BinaryDir() + "/lib/zelvant.chm";

// A drawing whose BOM standard has the given columns (kind, key, caption, available).
struct Column {
  // Written as group 70 of the record; key, caption and availability follow as groups 3, 1 and
  // 290, in that order for each column.
  int kind;
  std::string key, caption;
  bool available;
};
// Builds a minimal DXF text by hand: root dictionary C holds CADHOST_BOM (D), which holds the
// XRECORD STANDARD (E), and the columns are E's data. Each 350 names the child's handle and each
// 330 the owner's, so a changed handle must be changed in both places. An empty `columns` would
// still write a standard, only one without columns.
std::string DrawingWithStandard(const std::vector<Column>& columns) {
  using dxf_samples::Lines;
  std::string standard;
  for (const Column& c : columns) {
    standard += Lines({{70, std::to_string(c.kind)}, {3, c.key}, {1, c.caption},
                       {290, c.available ? "1" : "0"}});
  }
  return dxf_samples::Header() +
         Lines({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
                {100, "AcDbDictionary"}, {3, "CADHOST_BOM"}, {350, "D"}, {0, "DICTIONARY"},
                {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "STANDARD"}, {350, "E"},
                {0, "XRECORD"}, {5, "E"}, {330, "D"}, {100, "AcDbXrecord"}}) +
         standard + Lines({{0, "ENDSEC"}, {0, "EOF"}});
}

// Each test gets fresh settings, an own store and an own drawing, because the settings, the store,
// the working database and the recorded help requests are shared by the whole process. A test
// calls UseDrawing first, then Run with a script that plays the user.
class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A store of the test's own: the dialog remembers its tab there, which must not reach
    // the next test of the process.
    ui::DialogDataStore::Instance().Close();
    ui::DialogDataStore::Instance().SetDirectory(store_.Path());
    resources_ = std::make_unique<ui::ResourceOverride>(ui::ModuleFromInstance(kModule->instance));
    GetExportSettings() = ExportSettings();
    GetExportSettings().WorksheetPosition = 1;  // as the first load from an empty store leaves it
    cadhost::ClearRecordedHelpRequests();
  }
  void TearDown() override {
    ui::CloseHelpWindows();
    // A test that never called UseDrawing has no drawing. Otherwise the count shows that the
    // dialog closed every database object it opened; a drawing replaced by a later UseDrawing is
    // no longer covered.
    if (drawing_) {
      EXPECT_EQ(drawing_->database()->openObjectCount(), 0);
    }
    // The fixture's members are destroyed after TearDown, so the global pointer must let go of the
    // database before the drawing disappears.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    ui::DialogDataStore::Instance().Close();
  }
  AcDbDatabase* Database() const { return drawing_->database(); }
  void UseDrawing(const std::string& text) {
    dxf::ReadResult read = dxf::ReadDrawing(text, "test.dxf");
    ASSERT_TRUE(read.drawing) << read.reason;
    // A second call within a test destroys the earlier drawing here, which is why the working
    // database is set anew right afterwards.
    drawing_ = std::move(read.drawing);
    acdbHostApplicationServices()->setWorkingDatabase(drawing_->database());
  }
  // Runs the dialog with `script`; the script's failures fail the test.
  int Run(Script& script) {
    // The dialog writes the tab shown last back into `tabIndex`, also on Cancel; a second Run in
    // the same test therefore starts from there.
    CConfigDialog dialog(nullptr, zelvant::kConfigDialogTitle, tabIndex, kHelpFile);
    // Script steps run inside DoModal and reach the dialog through `shown`; outside that call it
    // is null.
    shown = &dialog;
    ScriptScope scope(script);
    const int result = dialog.DoModal();
    shown = nullptr;
    // Failures are collected while the modal loop runs and reported here without ending the test,
    // so the result is still returned.
    for (const std::string& failure : script.failures) ADD_FAILURE() << failure;
    return result;
  }
  static std::string BoxText(QWidget* active) {
    auto* box = qobject_cast<QMessageBox*>(active);
    // If no message box is open, the marker text makes the caller's comparison fail with a
    // readable reason.
    return box ? box->text().toStdString() : "<keine Meldung>";
  }

  int tabIndex = 0;
  CConfigDialog* shown = nullptr;

 private:
  TempFolder store_;
  std::unique_ptr<ui::ResourceOverride> resources_;
  std::unique_ptr<dxf::Drawing> drawing_;
};

// What one row of the part references tab must show: `label` and `edit` are control ids, and `red`
// stands for both signs of an unavailable column, the red caption and the disabled edit.
struct RowState {
  int label;
  int edit;
  std::string caption;
  bool red;
};

// Captions are matched by key with exact case: "Descr" and "mass" leave the built-in captions and
// marks alone. The kind counts too: a column of kind 28 captions the Name row even though its key
// is PRICE, and the Price row keeps its own. When a key comes twice, the last caption is used, but
// one unavailable entry is enough to mark the row.
TEST_F(ConfigDialogTest, BomStandardGivesCaptionsAndMarksColumnsNotAvailable) {
  struct Case {
    const char* name;
    std::vector<Column> columns;  // empty: no BOM standard in the drawing
    std::vector<RowState> rows;
  } cases[] = {
      {"no standard", {}, {{254, 218, "Item", false}, {263, 225, "Mass", false}, {274, 238, "Name", false}}},
      {"mass not available",
       {{1, "ITEM", "Pos.", true}, {0, "MASS", "Gewicht", false}, {0, "DESCR", "Benennung", true}},
       {{254, 218, "Pos.", false}, {263, 225, "Gewicht", true}, {253, 221, "Benennung", false},
        {255, 219, "Qty", false}}},
      {"key differing in case only", {{0, "Descr", "Benennung", true}, {0, "mass", "Gewicht", false}},
       {{253, 221, "Descr", false}, {263, 225, "Mass", false}}},
      {"kind 28 with key PRICE", {{28, "PRICE", "Bezeichnung", true}},
       {{274, 238, "Bezeichnung", false}, {264, 243, "Price", false}}},
      {"later column wins, a mark stays",
       {{0, "USER1", "Frei 1", false}, {0, "USER1", "Zusatz", true}},
       {{266, 230, "Zusatz", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDrawing(c.columns.empty() ? dxf::NewDrawingText() : DrawingWithStandard(c.columns));
    GetExportSettings().ExcelMassColumn = "M";
    Script script;
    script.Do("tab 2").Then([&](QWidget*) {
      for (const RowState& row : c.rows) {
        const CStaticBomField* label = shown->partRefTab.Label(row.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetWindowText(), row.caption) << row.label;
        EXPECT_EQ(label->TextColor(), row.red ? QColor(255, 0, 0) : QColor(0, 0, 0)) << row.label;
        EXPECT_EQ(shown->partRefTab.GetDlgItem(row.edit)->IsWindowEnabled(), !row.red) << row.edit;
      }
    });
    // The disabled mass edit still shows its value, and OK stores it again.
    script.Do("expect 225 M").Do("button ok");
    EXPECT_EQ(Run(script), IDOK);
    EXPECT_EQ(GetExportSettings().ExcelMassColumn, "M");
  }
}

TEST_F(ConfigDialogTest, RejectedEntriesShowTheFrameworksMessage) {
  UseDrawing(dxf::NewDrawingText());
  // 0 and 255 lie just outside the accepted range 1 to 254; "zwei" is refused earlier, as not
  // being a number at all.
  struct Case {
    int tab, id;
    std::string typed, message;
  } cases[] = {
      {0, 1026, "zwei", "Geben Sie eine ganze Zahl ein."},
      {1, 275, "255", ui::MessageIntegerRange(1, 254)},
      {1, 275, "0", ui::MessageIntegerRange(1, 254)},
  };
  for (const Case& c : cases) {
    std::string message;
    Script script;
    // Leaving for tab 2 before OK means the dialog has to find its own way back to the tab of the
    // rejected entry.
    script.Do("tab " + std::to_string(c.tab)).Do("set " + std::to_string(c.id) + " " + c.typed)
        .Do("tab 2").Do("button ok")
        .Then([&](QWidget* active) { message = BoxText(active); })
        .Do("answer ok")
        .Then([&](QWidget*) {
          // The rejected entry's tab is shown, so that its edit can have the focus.
          EXPECT_EQ(shown->GetActiveTab(), c.tab);
          EXPECT_TRUE(shown->GetTab(c.tab)->GetDlgItemWidget(c.id)->isVisible());
        })
        .Do("button cancel");
    // The second button can only work because the refused OK left the dialog open.
    EXPECT_EQ(Run(script), IDCANCEL);
    EXPECT_EQ(message, c.message) << c.id;
    EXPECT_EQ(tabIndex, c.tab);
  }
}

TEST_F(ConfigDialogTest, FileMessages) {
  const TempFolder files;
  const fs::path folder = files.Path();
  // Info block and header with the Unicode flag set.
  std::string wide(900, '\0');
  // The array contains zero bytes, so the copy below passes the length 24; without it the text
  // would end at the first zero. The rest of the 900 bytes stays zero.
  const unsigned char head[24] = {1, 0, 0, 0, 0x6C, 3, 0, 0, 12, 0, 0, 0,
                                  0x71, 0xE4, 0xF7, 0xD6, 1, 0, 0, 0, 101, 0, 0, 0};
  wide.replace(0, 24, reinterpret_cast<const char*>(head), 24);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // dialog opens it.
  std::ofstream(folder / "wide.cfg", std::ios::binary) << wide;
  const std::string missing = (folder / "fehlt.cfg").string();

  std::vector<std::string> messages;
  auto keep = [&](QWidget* active) { messages.push_back(BoxText(active)); };
  Script script;
  // The 9 is a sentinel: it must still be in the edit after the refused import.
  script.Do("set 1022 9")
      .Do("menu 32769").Do("file " + (folder / "wide.cfg").string()).Then(keep).Do("answer ok")
      .Do("expect 1022 9")
      .Do("menu 32769").Do("file " + missing)
      .Then(keep)
      .Do("answer ok")
      .Do("button cancel");
  UseDrawing(dxf::NewDrawingText());
  Run(script);
  // Stops the test before the indexing below if a message did not appear.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "Cannot read zelvant config file.\nANSI version of zelvant config file expected.");
  // 2 is the system's error number for a file that does not exist.
  EXPECT_EQ(messages[1], "Datei " + missing + " kann nicht geöffnet werden,\nFehler: 2");
}

TEST_F(ConfigDialogTest, HelpFollowsTheRememberedTab) {
  UseDrawing(dxf::NewDrawingText());
  Script script;
  // Three requests are expected in this order: the button on tab 0 gives 1111, on tab 2 1113, and
  // the menu command on tab 1 gives 1112. Menu 32768 and the help for control 1023 add no topic to
  // the list; the latter shows a popup instead.
  script.Do("click 210").Do("tab 2").Do("click 210").Do("tab 1").Do("menu 32771")
      .Do("menu 32768")
      .Do("help 1023")
      .Then([](QWidget*) { EXPECT_NE(ui::CurrentHelpPopupText(), ""); })
      .Do("button cancel");
  tabIndex = 0;
  Run(script);
  std::vector<std::string> topics;
  for (const auto& request : cadhost::RecordedHelpRequests()) {
    EXPECT_EQ(request.file, kHelpFile);
    topics.push_back(request.topic);
  }
  EXPECT_EQ(topics, (std::vector<std::string>{"html/zelvant1111", "html/zelvant1113",
                                              "html/zelvant1112"}));
}

TEST_F(ConfigDialogTest, DialogStepsAsideWhileTheTitleBlockIsPicked) {
  UseDrawing(dxf::NewDrawingText());
  DrawingBuilder builder(Database());
  const AcDbObjectId block = builder.AddBlock("Kopf", {"NR", "NR2", "DATUM"});
  // The insert carries NR2 before NR and no DATUM, although the block defines all three. The list
  // must therefore come from the insert's attributes, and finding NR must not stop at the longer
  // tag.
  const AcDbObjectId insert = builder.Insert(block, {{"NR2", "1"}, {"NR", "2"}});
  GetExportSettings().TitleZnrAttribute = "NR";
  GetExportSettings().TitleDateAttribute = "DATUM";
  auto& line = cadhost::CommandLine::Instance();
  line.SetInput(cadhost::ScriptedInput({dxf::FormatHandle(insert.handle())}));
  line.ClearTranscript();
  std::vector<bool> visibleAtPick;
  // The hook fires while the pick is under way, so it records whether the dialog is visible at
  // that moment; one `false` is expected.
  cadhost::uiHooks().highlight = [&](uint64_t) { visibleAtPick.push_back(shown->IsWindowVisible()); };
  Script script;
  script.Do("tab 1").Do("click 227").Then([&](QWidget* active) {
    EXPECT_EQ(active, shown->GetSafeHwnd());  // shown again after the pick
    auto* list = dynamic_cast<CComboBox*>(shown->titleBlockTab.GetDlgItem(250));
    ASSERT_NE(list, nullptr);
    // Both tags, although NR begins NR2; the stored NR is selected, the missing date is not.
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetLBText(list->GetCurSel()), "NR");
    EXPECT_EQ(dynamic_cast<CComboBox*>(shown->titleBlockTab.GetDlgItem(248))->GetCurSel(), CB_ERR);
  }).Do("button ok");
  EXPECT_EQ(Run(script), IDOK);
  // The hook refers to locals of this test and must be removed before they go out of scope.
  cadhost::uiHooks().highlight = nullptr;
  line.SetInput(nullptr);
  EXPECT_EQ(visibleAtPick, std::vector<bool>{false});
  EXPECT_NE(line.Transcript().find("\nSchriftfeld wählen\n"), std::string::npos) << line.Transcript();
  EXPECT_EQ(GetExportSettings().TitleBlockname, "KOPF");
  EXPECT_EQ(GetExportSettings().TitleZnrAttribute, "NR");
  // DATUM was stored before, but the picked insert lacks it; the list has no selection, so OK
  // stores an empty value.
  EXPECT_EQ(GetExportSettings().TitleDateAttribute, "");
}

// The pick is a single selection: it ends with the first object the filter lets through,
// without asking again or waiting for Enter, also when one answer (a window) names several.
TEST_F(ConfigDialogTest, TheTitleBlockPickEndsWithTheFirstObjectFound) {
  UseDrawing(dxf::NewDrawingText());
  DrawingBuilder builder(Database());
  const auto handle = [](AcDbObjectId id) { return dxf::FormatHandle(id.handle()); };
  const std::string head = handle(builder.Insert(builder.AddBlock("Kopf", {"NR"}), {{"NR", "1"}}));
  const std::string bearing = handle(builder.Insert(builder.AddBlock("Lager", {"LNR"}), {{"LNR", "7"}}));
  const std::string note = handle(builder.AddText("Hinweis"));
  // Each string in `typed` is one answer to the prompt, with handles separated by spaces. In the
  // second case the text is filtered out and the bearing comes before the head, so "Lager" wins
  // after one prompt; in the third the text alone finds nothing, which costs a second prompt.
  const struct {
    std::vector<std::string> typed;
    const char* block;
    size_t prompts;
  } cases[] = {
      {{head}, "Kopf", 1},
      {{note + " " + bearing + " " + head}, "Lager", 1},
      {{note, head}, "Kopf", 2},
  };
  auto& line = cadhost::CommandLine::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.front());
    line.SetInput(cadhost::ScriptedInput(c.typed));
    line.ClearTranscript();
    const std::optional<TitleBlockPick> pick = SelectTitleBlock();
    // Cleared before the assertion, so that a failing case leaves no scripted input behind for
    // later tests.
    line.SetInput(nullptr);
    ASSERT_TRUE(pick.has_value()) << line.Transcript();
    EXPECT_EQ(pick->blockName, c.block);
    EXPECT_EQ(pick->attributeIds.size(), 1u);
    const std::string said = line.Transcript();
    size_t prompts = 0;
    for (size_t at = said.find("Schriftfeld wählen"); at != std::string::npos;
         at = said.find("Schriftfeld wählen", at + 1)) {
      ++prompts;
    }
    EXPECT_EQ(prompts, c.prompts) << said;
    // First and last occurrence coincide, so the count message appears at most once, even when one
    // answer named several objects.
    EXPECT_EQ(said.find("1 gefunden"), said.rfind("1 gefunden")) << said;
  }
}

}  // namespace
