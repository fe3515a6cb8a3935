// The module's share of the dialog framework: its resources exactly as its windows expect
// them, every template shown and pictured, the settings carrier, the file dialogs, the
// help helpers and the combo box service.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include "cad/ads.h"
#include "cad/hostui.h"
#include "host/combo_box_utils.h"
#include "host/file_dialog_ex.h"
#include "host/file_nav_dialog.h"
#include "host/help_topics.h"
#include "module_environment.h"
#include "resources/zelvant_resources.h"
#include "settings/export_settings.h"
#include "settings/options_dialog.h"
#include "template_pictures.h"
#include "ui/controls.h"
#include "ui/dialog_data_store.h"
#include "ui/journal.h"
#include "ui/platform.h"
#include "ui/resources.h"

namespace {


// The initialiser runs before main, so the environment is already registered when the tests start.
// GoogleTest takes ownership of the pointer and deletes it.
auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new testsupport::ModuleEnvironment);

using ui::ControlKind;

// One expected control. Dialog and id are the lookup key, and the remaining fields are compared
// with what the template holds, in the template's own dialog units.
struct ControlRow {
  int dialog;
  int id;
  ControlKind kind;
  const char* text;
  int x, y, cx, cy;
};

TEST(ModuleResources, ControlsHaveTheirIdsKindsCaptionsAndPositions) {
  // A selection, not a full list: a control without a row here goes unnoticed by this test. Lists
  // 250 and 251 of dialog 229, for example, are only looked at in the style test below.
  const ControlRow rows[] = {
      {203, 203, ControlKind::Edit, "", 116, 112, 184, 12},
      {203, 204, ControlKind::PushButton, "Durchsuchen", 308, 111, 50, 14},
      {203, 207, ControlKind::PushButton, "Konfiguration", 308, 132, 50, 14},
      {203, 206, ControlKind::CheckBox, "bereits bestehende Dateien überschreiben", 116, 164, 200, 10},
      {203, 205, ControlKind::CheckBox, "Assistent nach Beendigung des Exportvorganges schließen", 116, 176, 203, 10},
      {204, 241, ControlKind::Edit, "", 16, 18, 180, 12},
      {204, 204, ControlKind::Edit, "", 16, 46, 180, 12},
      {204, 1030, ControlKind::Edit, "", 16, 74, 180, 12},
      {204, 242, ControlKind::Edit, "", 16, 102, 180, 12},
      {204, 213, ControlKind::DatePicker, "", 16, 130, 100, 12},
      {209, 1031, ControlKind::Static, "", 92, 8, 264, 8},
      {209, 246, ControlKind::Static, "", 92, 68, 176, 8},
      {209, 220, ControlKind::Static, "", 8, 88, 260, 8},
      {209, 221, ControlKind::ProgressBar, "", 8, 100, 344, 10},
      {211, 211, ControlKind::TabControl, "", 4, 4, 352, 204},
      {211, 1, ControlKind::PushButton, "OK", 180, 214, 50, 14},
      {211, 2, ControlKind::PushButton, "Abbrechen", 242, 214, 50, 14},
      {211, 210, ControlKind::PushButton, "Hilfe", 304, 214, 50, 14},
      {226, 219, ControlKind::Edit, "", 12, 20, 236, 12},
      {226, 220, ControlKind::PushButton, "Durchsuchen", 264, 19, 50, 14},
      {226, 1022, ControlKind::Edit, "", 208, 40, 40, 12},
      {226, 1029, ControlKind::Edit, "", 208, 160, 40, 12},
      {229, 249, ControlKind::ComboBox, "", 88, 18, 128, 84},
      {229, 227, ControlKind::PushButton, "Schriftfeld auswählen", 232, 16, 16, 16},
      {229, 248, ControlKind::ComboBox, "", 88, 126, 128, 84},
      {229, 223, ControlKind::Edit, "", 276, 126, 40, 12},
      {229, 225, ControlKind::ComboBox, "", 88, 162, 128, 102},
      {229, 275, ControlKind::Edit, "", 276, 162, 40, 12},
      {230, 254, ControlKind::Static, "Item", 12, 12, 76, 8},
      {230, 218, ControlKind::Edit, "", 92, 10, 40, 12},
      {230, 264, ControlKind::Static, "Price", 168, 12, 76, 8},
      {230, 243, ControlKind::Edit, "", 248, 10, 40, 12},
      {230, 274, ControlKind::Static, "Name", 168, 156, 76, 16},
      {230, 238, ControlKind::Edit, "", 248, 154, 40, 12},
  };
  for (const auto& r : rows) {
    const ui::DialogTemplate* d = ui::FindDialogTemplate(r.dialog);
    // A missing template or control ends the whole test, because the pointer is used right after.
    // The comparisons further down only record a failure, so the remaining rows are still checked.
    ASSERT_NE(d, nullptr) << r.dialog;
    const ui::ControlTemplate* c = d->Control(r.id);
    ASSERT_NE(c, nullptr) << r.dialog << "/" << r.id;
    EXPECT_EQ(c->kind, r.kind) << r.dialog << "/" << r.id;
    EXPECT_EQ(c->text, r.text) << r.dialog << "/" << r.id;
    // The four numbers are compared as one vector, so a failure prints the whole rectangle and not
    // just the one value that differs.
    EXPECT_EQ((std::vector<int>{c->x, c->y, c->cx, c->cy}), (std::vector<int>{r.x, r.y, r.cx, r.cy}))
        << r.dialog << "/" << r.id;
  }
}

TEST(ModuleResources, TemplatesStylesMenuStringsAndImages) {
  using namespace ui::style;
  // A null caption means that the template must have no caption at all, which is not the same as
  // an empty one. The pages and tabs shown inside another window are the ones without.
  struct Size { int id, cx, cy; const char* caption; } sizes[] = {
      {203, 360, 186, "Wendelkit zelvant"}, {204, 284, 145, nullptr}, {209, 360, 146, nullptr},
      {211, 360, 233, "Dialog"}, {225, 186, 95, "zelvant Optionen"}, {226, 344, 200, nullptr},
      {229, 348, 200, nullptr}, {230, 344, 200, nullptr}};
  for (const auto& s : sizes) {
    const ui::DialogTemplate* d = ui::FindDialogTemplate(s.id);
    ASSERT_NE(d, nullptr) << s.id;
    EXPECT_EQ(d->cx, s.cx) << s.id;
    EXPECT_EQ(d->cy, s.cy) << s.id;
    EXPECT_EQ(d->caption.has_value(), s.caption != nullptr) << s.id;
    if (s.caption) {
      EXPECT_EQ(*d->caption, s.caption);
    }
    EXPECT_EQ(d->fontFace, "MS Sans Serif");
    EXPECT_EQ(d->fontPoints, 8);
  }
  const ui::DialogTemplate* title = ui::FindDialogTemplate(229);
  for (int list : {249, 250, 251, 247, 253, 248}) {
    uint32_t st = title->Control(list)->style;
    // CBS_DROPDOWNLIST is made of two bits, and CBS_DROPDOWN is one of them. The masked value must
    // therefore equal the whole constant; a plain non-zero test would accept an editable drop-down
    // as well.
    EXPECT_EQ(st & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST) << list;
    EXPECT_TRUE(st & CBS_SORT);
    EXPECT_TRUE(st & CBS_UPPERCASE);
  }
  uint32_t sheet = title->Control(225)->style;
  // The same mask gives CBS_DROPDOWN here, so this box has an edit field and accepts text that is
  // not in its list. That text is not forced to upper case either.
  EXPECT_EQ(sheet & CBS_DROPDOWNLIST, CBS_DROPDOWN);
  EXPECT_TRUE(sheet & CBS_SORT);
  EXPECT_FALSE(sheet & CBS_UPPERCASE);
  // The button type is a number in the low bits, not a set of flags, so it is masked out and
  // compared as a whole.
  EXPECT_EQ(title->Control(227)->style & BS_TYPEMASK, BS_OWNERDRAW);
  for (int cell : {219, 220, 221, 222, 223}) EXPECT_TRUE(title->Control(cell)->style & ES_UPPERCASE);
  EXPECT_TRUE(ui::FindDialogTemplate(204)->Control(213)->style & DTS_RIGHTALIGN);
  EXPECT_EQ(ui::FindDialogTemplate(211)->Control(1)->style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  // The edits are counted so that the style checks in the loop cannot pass just because the loop
  // found nothing to check.
  int edits = 0;
  for (const auto& c : ui::FindDialogTemplate(230)->controls) {
    if (c.kind != ControlKind::Edit) continue;
    ++edits;
    EXPECT_TRUE(c.style & ES_UPPERCASE) << c.id;
    EXPECT_TRUE(c.style & ES_AUTOHSCROLL) << c.id;
  }
  EXPECT_EQ(edits, 21);

  EXPECT_EQ(ui::FindDialogTemplate(211)->menuId, 128);
  const ui::MenuTemplate* menu = ui::FindMenuTemplate(128);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_EQ(menu->items[0].text, "&Konfiguration");
  // Both popups are flattened into one list in menu order, so a moved, missing or additional entry
  // shows up in a single comparison. A separator becomes "-" and has command 0; "&Beenden" has
  // command 1, the id of the dialog's OK button.
  std::vector<std::pair<std::string, int>> items;
  for (const auto& popup : menu->items) {
    for (const auto& item : popup.children) items.emplace_back(item.separator ? "-" : item.text, item.commandId);
  }
  EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{
                       {"&Importieren", 32769}, {"&Exportieren", 32770}, {"-", 0}, {"&Beenden", 1},
                       {"&Hilfethemen", 32771}, {"Inf&o über ...", 32768}}));

  // A missing string turns into an empty one here and fails as an ordinary mismatch, instead of
  // reading an optional without a value.
  EXPECT_EQ(ui::LoadResourceString(61465).value_or(""), "Assistent zum Exportieren von Stücklisten");
  EXPECT_EQ(ui::LoadResourceString(61467).value_or(""), "%s besteht bereits.\nMöchten Sie sie ersetzen?");
  EXPECT_EQ(ui::LoadResourceString(61469).value_or(""),
            "Alle Angaben für den Export der Sücklistendaten sind jetzt vollständig.\n"
            "Klicken Sie auf ''Fertig stellen'' um den Export zu starten.");
  EXPECT_TRUE(ui::LoadResourceString(61466).has_value());
  EXPECT_TRUE(ui::LoadResourceString(61470).has_value());
  EXPECT_TRUE(ui::LoadResourceString(61471).has_value());
  // A number that is not in the string table must give no value, not an empty text, so that a
  // caller can tell the two apart.
  EXPECT_FALSE(ui::LoadResourceString(61468).has_value());

  // The format is checked along with the size: an image converted to true colour while loading
  // would have the right size but no longer be Format_Indexed8.
  QImage watermark = ui::LoadResourceImage(1033);
  EXPECT_EQ(watermark.size(), QSize(160, 300));
  EXPECT_EQ(watermark.format(), QImage::Format_Indexed8);
  QImage header = ui::LoadResourceImage(1034);
  EXPECT_EQ(header.size(), QSize(48, 48));
  EXPECT_EQ(header.format(), QImage::Format_Indexed8);
  EXPECT_FALSE(ui::LoadResourceIcon(201).isNull());
}

TEST(ModuleResources, EveryTemplateIsShownAndPictured) {
  auto pictures = zelvanttest::TakeTemplatePictures();
  // Three wizard pages and three configuration tabs. The lookups by name below rely on this, since
  // operator[] would quietly add an empty picture for an unknown name.
  ASSERT_EQ(pictures.size(), 6u);
  QString folder = QString(UI_TEST_BINARY_DIR) + "/pictures";
  // The pictures are also kept below the test's build folder, where they can be looked at after a
  // run. Saving fails without the folder, so it is created first.
  QDir().mkpath(folder);
  for (const auto& [name, picture] : pictures) {
    EXPECT_FALSE(picture.isNull()) << name;
    EXPECT_TRUE(picture.save(folder + "/" + QString::fromStdString(name) + ".png")) << name;
  }
  // The wizard's page area: 360 x 186 dialog units; the configuration dialog 360 x 233 and
  // its menu bar.
  EXPECT_EQ(pictures["203_first_page"].width(), 540);
  EXPECT_EQ(pictures["211_226_part_list_tab"].width(), 540);
  // With 8 point MS Sans Serif a dialog unit is 6/4 pixel wide and 13/8 pixel high. 360 units give
  // 540 pixels, and 233 units give about 379, so anything above that height comes from the menu
  // bar.
  EXPECT_GT(pictures["211_226_part_list_tab"].height(), 379);
}

// ---- the settings carrier

TEST(OptionsDialog, CreatedHiddenNamesItsSectionAndLoadsTheSettings) {
  // The store is one shared instance, so it is pointed at a temporary folder before anything is
  // written. The folder disappears when the test ends.
  QTemporaryDir dir;
  auto& store = ui::DialogDataStore::Instance();
  store.SetDirectory(dir.path().toStdString());
  // Section and key are deliberately written in other letter cases than those used for reading
  // below: "WK_ZELVANT" and "overwritefiles" must be found again as "wk_zelvant" and
  // "OverwriteFiles".
  store.SetNumber("WK_ZELVANT", "overwritefiles", 1);
  store.SetText("wk_zelvant", "TitleBlockName", "SCHRIFTFELD");
  // The store takes unsigned numbers, so -1 goes in as 0xFFFFFFFF. It must arrive in the settings
  // as -1 again, not as a huge row count.
  store.SetNumber("wk_zelvant", "PartListFreeRows", static_cast<uint32_t>(-1));
  // The settings are global. Resetting them first makes sure that the values checked below come
  // from the store and not from an earlier test.
  GetExportSettings() = ExportSettings();
  COptionsDialog carrier;
  // Creating the carrier is what loads the settings, so the store has to be filled before this
  // call.
  ASSERT_TRUE(carrier.CreateCarrier());
  EXPECT_FALSE(carrier.IsWindowVisible());
  EXPECT_EQ(carrier.GetWindowText(), "zelvant Optionen");
  EXPECT_EQ(carrier.GetDialogName(), "wk_zelvant");
  // Loaded at initialisation: the stored values, the defaults elsewhere, position 1.
  EXPECT_EQ(GetExportSettings().TitleBlockname, "SCHRIFTFELD");
  EXPECT_EQ(GetExportSettings().PartListFreeRows, -1);
  EXPECT_EQ(GetExportSettings().PartListFirstRow, 1);
  EXPECT_EQ(GetExportSettings().WorksheetPosition, 1);
  // The carrier is the section the export command reads and writes the options through.
  CDialogDataSection& section = carrier;
  uint32_t overwrite = 0;
  EXPECT_TRUE(section.GetDialogData("OverwriteFiles", overwrite));
  EXPECT_EQ(overwrite, 1u);
  // Written through the section, then read back directly from the store under a lower-case key.
  // This shows that the carrier passes the value on instead of keeping it to itself. The variable
  // still holds 1 from the read above, so the 0 must come from the store.
  EXPECT_TRUE(section.SetDialogData("CloseWhenFinished", 0u));
  EXPECT_TRUE(store.GetNumber("wk_zelvant", "closewhenfinished", overwrite));
  EXPECT_EQ(overwrite, 0u);
  // The store is closed while its temporary folder still exists, and the global settings go back
  // to their defaults for the tests that follow.
  store.Close();
  GetExportSettings() = ExportSettings();
}

// ---- combo box service

// A sorting, upper-casing list like the title block tab's, on `carrier`.
CComboBox* SortingList(CDialog& carrier, int id) {
  // The box is built by hand instead of coming from a template. The id property is what lets
  // GetDlgItem find it, so the properties are set before the lookup. The client widget is the Qt
  // parent and deletes the box; the returned pointer must not outlive the carrier. It is null if
  // the control is not wrapped as a CComboBox, which the callers check.
  auto* widget = new QComboBox(carrier.ClientWidget());
  widget->setProperty(ui::kControlIdProperty, id);
  widget->setProperty(ui::kControlKindProperty, static_cast<int>(ControlKind::ComboBox));
  widget->setProperty(ui::kControlStyleProperty,
                      static_cast<unsigned>(ui::style::CBS_DROPDOWNLIST | ui::style::CBS_SORT |
                                            ui::style::CBS_UPPERCASE | ui::style::WS_VISIBLE));
  return dynamic_cast<CComboBox*>(carrier.GetDlgItem(id));
}

// Entries come back in list order, so comparing them checks the sorting as well as the contents.
std::vector<std::string> Entries(const CComboBox& box) {
  std::vector<std::string> entries;
  for (int i = 0; i < box.GetCount(); ++i) entries.push_back(box.GetLBText(i));
  return entries;
}

TEST(AddComboStringOnce, SkipsOnlyAnEqualEntryIgnoringCase) {
  CDialog carrier(225);
  ASSERT_TRUE(carrier.Create());
  CComboBox* box = SortingList(carrier, 4711);
  ASSERT_NE(box, nullptr);
  // The steps share one box, so their order matters: each text is judged against what the earlier
  // ones left in the list.
  struct Step {
    const char* text;
    bool added;
  } steps[] = {
      {"NR2", true}, {"NR", true},         // a tag that begins another one is added (mended)
      {"nr", false}, {"Nr2", false},        // equal without regard to case: skipped
      {"NR22", true}, {"Größe", true}, {"GRÖSSE", true}, {"größe", false},
  };
  // A result of 0 or more means that the text was added, a negative one that it was skipped. "NR"
  // goes in although "NR2" is there, while "nr" then finds "NR" and is skipped.
  for (const auto& s : steps) EXPECT_EQ(AddComboStringOnce(*box, s.text) >= 0, s.added) << s.text;
  // Upper-casing leaves the ß alone: "Größe" is stored as "GRÖßE", so "GRÖSSE" counts as a
  // different text and both stay in the list.
  EXPECT_EQ(Entries(*box), (std::vector<std::string>{"GRÖSSE", "GRÖßE", "NR", "NR2", "NR22"}));
}

TEST(AddComboStringOnce, ManyTextsAtOnceEndAsOneAfterTheOther) {
  CDialog carrier(225);
  ASSERT_TRUE(carrier.Create());
  CComboBox* oneByOne = SortingList(carrier, 4711);
  CComboBox* atOnce = SortingList(carrier, 4712);
  ASSERT_TRUE(oneByOne && atOnce);
  // Both boxes start with the same two entries, so the call for many texts also has to respect
  // what is already in the list, including the empty text.
  for (CComboBox* box : {oneByOne, atOnce}) {
    box->AddString("zeta");
    box->AddString("");
  }
  // Repeats occur within the list ("nr" and "NR", "b" and "B") and against the entries already
  // there ("Zeta" and the empty text). Of the twelve texts five are skipped and seven added, which
  // makes nine entries with the first two.
  const std::vector<std::string> texts = {"NR2", "nr", "NR", "Zeta", "Größe", "b", "GRÖßE",
                                          "a",   "",   "NR22", "B", "ä"};
  for (const std::string& text : texts) AddComboStringOnce(*oneByOne, text);
  AddComboStringsOnce(*atOnce, texts);
  // Adding one by one serves as the reference. The literal list after it makes sure that the two
  // ways are not merely wrong in the same manner.
  EXPECT_EQ(Entries(*atOnce), Entries(*oneByOne));
  EXPECT_EQ(Entries(*atOnce), (std::vector<std::string>{"", "A", "B", "GRÖßE", "NR", "NR2", "NR22",
                                                        "ZETA", "Ä"}));
}

// ---- file dialogs

TEST(ShowFileNavDialog, FlagsAndResult) {
  // The flags are a sum: 2 is set in every case, saving adds 1, any adds 4 and folder adds 16. All
  // three together give 2 + 1 + 4 + 16 = 23, and a folder alone gives 18.
  struct Case {
    bool save, folder, any;
    int flags;
  } cases[] = {{false, false, false, 2}, {true, false, false, 3}, {false, false, true, 6},
               {true, true, true, 23}, {false, true, false, 18}};
  for (const auto& c : cases) {
    int seenFlags = -1;
    std::string seenTitle, seenExt;
    // The hook stands in for the host's dialog and records what it was called with. It refers to
    // variables of this loop pass, so it must be replaced before a dialog is opened outside the
    // pass; the next pass and the cancel case below both do that.
    cadhost::uiHooks().fileNavDialog = [&](const char* title, const char*, const char* ext,
                                           const char*, int flags, std::string& path) {
      seenFlags = flags;
      seenTitle = title;
      seenExt = ext;
      path = "/tmp/vorlage.xlt";
      return RTNORM;
    };
    std::string path = "unverändert";
    // The host's RTNORM becomes 0, and the path filled in by the hook replaces the caller's text.
    EXPECT_EQ(ShowFileNavDialog(c.save, "Vorlagendatei wählen", "", "xlt", "zelvant", path,
                                c.folder, c.any), 0);
    EXPECT_EQ(seenFlags, c.flags);
    EXPECT_EQ(seenTitle, "Vorlagendatei wählen");
    EXPECT_EQ(seenExt, "xlt");
    EXPECT_EQ(path, "/tmp/vorlage.xlt");
  }
  cadhost::uiHooks().fileNavDialog = [](const char*, const char*, const char*, const char*, int,
                                        std::string&) { return RTCAN; };
  std::string path = "unverändert";
  // A cancelled dialog gives 3 and leaves the caller's path as it was, so a caller can pass its
  // current value without keeping a copy.
  EXPECT_EQ(ShowFileNavDialog(false, "t", "", "xlt", "zelvant", path, false, false), 3);
  EXPECT_EQ(path, "unverändert");
  // The hook is global, so it is removed before other tests run.
  cadhost::uiHooks().fileNavDialog = nullptr;
}

// Plays a fixed list of journal lines, one for each call of Next, and answers with a default event
// once they are used up. Reasons passed to Fail are collected, so that a test can check that the
// dialog accepted its lines.
class FileDialogScript : public ui::JournalSource {
 public:
  explicit FileDialogScript(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool IsJournal() const override { return true; }
  ui::JournalEvent Next() override {
    ui::JournalEvent e;
    if (next_ < lines_.size()) {
      e.kind = ui::JournalEvent::Action;
      e.text = lines_[next_++];
    }
    return e;
  }
  void Fail(const ui::JournalEvent&, const std::string& reason) override { failures.push_back(reason); }
  std::vector<std::string> failures;

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// DoModal gives 1 for a confirmed path and 2 for a cancelled dialog, whose path stays empty. The
// journal source is a plain pointer to a local script, so it is taken back before the script goes
// out of scope.
TEST(FileDialogEx, ConfirmedPathOrTwo) {
  QTemporaryDir dir;
  // The folder is new and empty, so the confirmed name belongs to a file that does not exist yet.
  std::string target = dir.filePath("neu.xls").toStdString();
  {
    CFileDialogEx dialog(false, "", "", 0, "Microsoft Excel - Dateien (*.xls)|*.xls|");
    FileDialogScript script({"file " + target});
    ui::SetJournalSource(&script);
    EXPECT_EQ(dialog.DoModal(), 1);
    ui::SetJournalSource(nullptr);
    EXPECT_EQ(dialog.GetPathName(), target);
    EXPECT_TRUE(script.failures.empty());
  }
  {
    CFileDialogEx dialog(true, "", "", 0, "Mustervorlage(*.xlt)|*.xlt|");
    FileDialogScript script({"file cancel"});
    ui::SetJournalSource(&script);
    EXPECT_EQ(dialog.DoModal(), 2);
    ui::SetJournalSource(nullptr);
    EXPECT_EQ(dialog.GetPathName(), "");
  }
}

// ---- help helpers

TEST(HelpTopics, TopicsNumbersAndTheHostsHelpCall) {
  EXPECT_STREQ(zelvant::ConfigHelpTopic(0), "html/zelvant1111");
  EXPECT_STREQ(zelvant::ConfigHelpTopic(1), "html/zelvant1112");
  EXPECT_STREQ(zelvant::ConfigHelpTopic(2), "html/zelvant1113");
  // Tabs 0 to 2 have topics of their own; an index on either side of that range falls back to the
  // general topic.
  EXPECT_STREQ(zelvant::ConfigHelpTopic(3), "html/zelvant1110");
  EXPECT_STREQ(zelvant::ConfigHelpTopic(-1), "html/zelvant1110");
  // The number is 0x80000000 plus the dialog id shifted left by 16 bits plus the control id.
  // Dialog 226 is 0xE2 and control 1023 is 0x3FF, which gives 0x80E203FF.
  EXPECT_EQ(zelvant::HelpNumber(203, 203), 0x80CB00CBu);
  EXPECT_EQ(zelvant::HelpNumber(226, 1023), 0x80E203FFu);
  EXPECT_EQ(zelvant::HelpNumber(229, 249), 0x80E500F9u);

  // Without a hook the host records help requests instead of passing them on. The record is
  // shared, so it is cleared first and the count below covers this call only.
  cadhost::uiHooks().help = nullptr;
  cadhost::ClearRecordedHelpRequests();
  zelvant::OpenHelpTopic("/opt/zelvant/zelvant.chm", zelvant::kWizardHelpTopic);
  ASSERT_EQ(cadhost::RecordedHelpRequests().size(), 1u);
  EXPECT_EQ(cadhost::RecordedHelpRequests()[0].file, "/opt/zelvant/zelvant.chm");
  EXPECT_EQ(cadhost::RecordedHelpRequests()[0].topic, "html/zelvant1210");
  EXPECT_EQ(cadhost::RecordedHelpRequests()[0].command, 0);

  HELPINFO menu;
  // The context type marks a menu item, so this is not a request for help on a control, and
  // ShowControlHelp must report it as not handled.
  menu.iContextType = HELPINFO_MENUITEM;
  menu.iCtrlId = 32771;
  // Control id and help number alternate, and a pair of zeros ends the list.
  const uint32_t pairs[] = {203, 0x80CB00CB, 0, 0};
  EXPECT_FALSE(zelvant::IsControlHelpRequest(menu));
  EXPECT_FALSE(zelvant::ShowControlHelp("/opt/zelvant/zelvant.chm", menu, pairs));
}

}  // namespace
