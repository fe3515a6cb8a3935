// A tab main dialog with two tab child dialogs and a menu.
#include <QLineEdit>
#include <QMessageBox>

#include "ui/data_exchange.h"
#include "ui/message_box.h"
#include "ui/tab_dialog.h"
#include "ui_test_support.h"

using uitest::Script;
using uitest::ScriptScope;

namespace {

// Namespace-scope initialisation registers the environment before main runs the tests; googletest
// takes ownership of the object, so nothing here deletes it.
auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new uitest::QtEnvironment);

// Counts what the framework calls on it. Every instance uses the same control ids, 1301 and 1302,
// so a script line naming one of them also shows which tab it reached.
class Tab : public CAcUiTabChildDialog {
 public:
  Tab() { BindCommand(1302, [this] { ++picks; }); }
  bool OnInitDialog() override {
    ++inits;
    return CAcUiTabChildDialog::OnInitDialog();
  }
  void OnTabActivation(bool active) override { activations.push_back(active); }
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1301, text); }
  std::string text;
  int inits = 0, picks = 0;
  std::vector<bool> activations;
};

class Main : public CAcUiTabMainDialog {
 public:
  Main() : CAcUiTabMainDialog(120) {
    BindCommand(40001, [this] {
      ++menuCommands;
      MessageBoxFor(this, "Menü", "Test", MB_OK);
    });
  }
  bool OnInitDialog() override {
    CAcUiTabMainDialog::OnInitDialog();
    SetWindowText("Titel");
    EXPECT_TRUE(SetTabControl(1200));
    EXPECT_TRUE(AddTab(0, "Erste", 121, &one));
    EXPECT_TRUE(AddTab(1, "Zweite", 122, &two));
    // This tab must be refused, which leaves indexes 0 and 1 as the only tabs.
    EXPECT_FALSE(AddTab(2, "Fehlt", 999, &three));
    SetActiveTab(startTab);
    return true;
  }
  void OnTabChanged(int index) override { changes.push_back(index); }
  // Reads both tabs back into their text fields before ending the dialog; if either exchange
  // fails, the dialog stays open.
  void OnOK() override {
    if (!one.UpdateData(true) || !two.UpdateData(true)) return;
    EndDialog(IDOK);
  }
  // Samples the tab after the base call, so the value shows what that call did to the tab windows
  // while the message box is coming up.
  void BeginModalState() override {
    CAcUiTabMainDialog::BeginModalState();
    tabsEnabledDuringModal = one.ClientWidget()->isEnabled();
  }
  Tab one, two, three;
  int startTab = 0, menuCommands = 0;
  // Starts as true so that the test also fails if BeginModalState never runs.
  bool tabsEnabledDuringModal = true;
  std::vector<int> changes;
};

TEST(TabDialog, TabsAreMadeAtAddTabAndTheUsersChoiceIsReported) {
  uitest::TestResources();
  Main dialog;
  dialog.startTab = 1;
  dialog.one.text = "eins";
  dialog.two.text = "zwei";
  std::string caption;
  Script script;
  script.Then([&](QWidget* w) { caption = w->windowTitle().toStdString(); })
      .Do("expect 1301 zwei")  // the id of the visible tab wins
      .Do("tab 0")
      .Do("expect 1301 eins")
      .Do("set 1301 neu")
      .Do("tab 1")
      .Do("click 1302")
      .Do("button ok");
  ScriptScope scope(script);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The streamed front() is evaluated only when the check fails, so an empty list is never
  // accessed.
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(caption, "Titel");
  EXPECT_EQ(dialog.one.inits, 1);
  EXPECT_EQ(dialog.two.inits, 1);
  EXPECT_EQ(dialog.changes, (std::vector<int>{0, 1}));  // not the program's SetActiveTab
  // The program's activation of tab 1 at the start, then the user's choices.
  EXPECT_EQ(dialog.one.activations, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(dialog.one.text, "neu");
  EXPECT_EQ(dialog.two.picks, 1);  // the tab's own handler
  EXPECT_EQ(dialog.GetTabCount(), 0);  // the tabs went with the window
}

TEST(TabDialog, MenuCommandsAndModalStateReachTheTabs) {
  uitest::TestResources();
  Main dialog;
  Script script;
  // The handler of 40001 is still inside MessageBoxFor when "answer ok" runs, so the answer has to
  // come before the next menu line.
  script.Do("menu 40001").Do("answer ok").Do("menu 1");
  ScriptScope scope(script);
  EXPECT_EQ(dialog.DoModal(), IDOK);  // "&Beenden" is the OK command
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(dialog.menuCommands, 1);
  EXPECT_FALSE(dialog.tabsEnabledDuringModal);
}

TEST(TabDialog, ShowingAgainStartsWithFreshTabs) {
  uitest::TestResources();
  Main dialog;
  for (int i = 0; i < 2; ++i) {
    // A Script does not rewind, so each showing needs its own. It is declared before the scope,
    // which therefore uninstalls it before it is destroyed.
    Script script;
    script.Do("tab 1").Do("button cancel");
    ScriptScope scope(script);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  // The Tab objects outlive the windows, so their counters add up: one init per showing.
  EXPECT_EQ(dialog.one.inits, 2);
  // startTab is 0 in both showings, so choosing tab 1 is a change each time.
  EXPECT_EQ(dialog.changes, (std::vector<int>{1, 1}));
}

}  // namespace
