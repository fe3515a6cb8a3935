// A three-page wizard on real widgets: button states after activation, refused Next and
// Finish, the two results, page fields kept while page windows are made anew, and pages and
// sheet destroyed in either order.
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>

#include "ui/data_exchange.h"
#include "ui/input_hold.h"
#include "ui/property_sheet.h"
#include "ui_test_support.h"

using uitest::Script;
using uitest::ScriptScope;

namespace {

auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new uitest::QtEnvironment);

class Page : public CPropertyPageEx {
 public:
  Page(int templateId, uint32_t buttons, int editId)
      : CPropertyPageEx(templateId, 0, 500, 501), buttons_(buttons), editId_(editId) {
    m_psp.dwFlags |= PSP_HASHELP;
    BindCommand(ID_HELP, [this] { ++helps; });
  }
  bool OnInitDialog() override {
    ++inits;
    windows.push_back(GetSafeHwnd());
    return CPropertyPageEx::OnInitDialog();
  }
  bool OnSetActive() override {
    GetSheet()->SetWizardButtons(buttons_);
    // Posted: the request is not applied while the page is being activated.
    buttonsDuringActivation = GetSheet()->GetWizardButtons();
    return CPropertyPageEx::OnSetActive();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    if (editId_) DDX_Text(pDX, editId_, text);
  }
  int OnWizardNext() override { return refuseNext ? -1 : CPropertyPageEx::OnWizardNext(); }
  bool OnWizardFinish() override {
    if (duringFinish) duringFinish();
    return ++finishes > refusedFinishes;
  }

  std::string text;
  int inits = 0, helps = 0, finishes = 0, refusedFinishes = 0;
  bool refuseNext = false;
  std::function<void()> duringFinish;  // a run that blocks the event loop
  uint32_t buttonsDuringActivation = 0;
  std::vector<QWidget*> windows;

 private:
  uint32_t buttons_;
  int editId_;
};

// A header image with pixels but no colour table.
QImage WithoutColours() {
  QImage image(48, 48, QImage::Format_Indexed8);
  image.fill(0);
  return image;
}

class Wizard : public CPropertySheetEx {
 public:
  Wizard() : CPropertySheetEx("", nullptr, 0, Watermark(), nullptr, WithoutColours()) {
    first.m_psp.dwFlags |= PSP_HIDEHEADER;
    AddPage(&first);
    AddPage(&second);
    AddPage(&last);
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_WIZARDCONTEXTHELP | PSH_HASHELP | PSH_USECALLBACK;
  }
  static QImage Watermark() {
    QImage image(160, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
  }
  Page first{110, PSWIZB_NEXT, 1101};
  Page second{111, PSWIZB_BACK | PSWIZB_NEXT, 1111};
  Page last{112, PSWIZB_BACK | PSWIZB_FINISH, 0};
};

struct ButtonStates {
  bool back, next, finish;
  bool operator==(const ButtonStates&) const = default;
};

ButtonStates States(Wizard& w) {
  return {w.IsButtonEnabled(PSBTN_BACK), w.IsButtonEnabled(PSBTN_NEXT), w.IsButtonEnabled(PSBTN_FINISH)};
}

TEST(Wizard, ButtonStatesAfterEachActivationAndFinishResult) {
  uitest::TestResources();
  Wizard wizard;
  std::vector<ButtonStates> seen;
  auto record = [&](QWidget*) { seen.push_back(States(wizard)); };
  Script script;
  script.Then(record).Do("button next").Then(record).Do("button next").Then(record)
      .Do("button back").Then(record).Do("button next").Do("button finish");
  ScriptScope scope(script);
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (ButtonStates{false, true, false}));
  EXPECT_EQ(seen[1], (ButtonStates{true, true, false}));
  EXPECT_EQ(seen[2], (ButtonStates{true, false, true}));  // Finish in place of Next
  EXPECT_EQ(seen[3], (ButtonStates{true, true, false}));
  // Each request is applied after the activation that made it: while the title page was
  // activated coming back from the last page, the last page's buttons were still in force.
  EXPECT_EQ(wizard.second.buttonsDuringActivation, PSWIZB_BACK | PSWIZB_FINISH);
}

TEST(Wizard, RefusedNextStaysAndRefusedFinishKeepsTheWizardOpen) {
  uitest::TestResources();
  Wizard wizard;
  wizard.first.refuseNext = true;
  wizard.last.refusedFinishes = 1;
  int pageAfterRefusedNext = -1, pageAfterRefusedFinish = -1;
  Script script;
  script.Do("button next")
      .Then([&](QWidget*) {
        pageAfterRefusedNext = wizard.GetActiveIndex();
        wizard.first.refuseNext = false;
      })
      .Do("button next")
      .Do("button next")
      .Do("button finish")
      .Then([&](QWidget* w) { pageAfterRefusedFinish = w ? wizard.GetActiveIndex() : -1; })
      .Do("button finish");
  ScriptScope scope(script);
  EXPECT_EQ(wizard.DoModal(), 12325);
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(pageAfterRefusedNext, 0);
  EXPECT_EQ(pageAfterRefusedFinish, 2);
  EXPECT_EQ(wizard.last.finishes, 2);
}

TEST(Wizard, CancelGivesTwoFromEveryPageAndAPageCanEndTheWizard) {
  for (int page = 0; page < 3; ++page) {
    uitest::TestResources();
    Wizard wizard;
    Script script;
    for (int i = 0; i < page; ++i) script.Do("button next");
    script.Do("button cancel");
    ScriptScope scope(script);
    EXPECT_EQ(wizard.DoModal(), 2) << page;
  }
  uitest::TestResources();
  Wizard wizard;
  Script script;
  script.Then([&](QWidget*) { wizard.first.EndDialog(IDCANCEL); });
  ScriptScope scope(script);
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
}

TEST(Wizard, FieldsKeptAndWindowsMadeAnewAcrossTwoShowings) {
  uitest::TestResources();
  Wizard wizard;
  std::string shownSecondTime;
  int startPageSecondTime = -1;
  {
    Script script;
    script.Do("set 1101 erster").Do("button next").Do("set 1111 zweiter").Do("button back")
        .Then([&](QWidget*) { EXPECT_EQ(wizard.first.text, "erster"); })  // Back took it
        .Do("button cancel");
    ScriptScope scope(script);
    EXPECT_EQ(wizard.DoModal(), 2);
    EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  }
  EXPECT_EQ(wizard.second.text, "zweiter");  // Back takes the page's controls as well
  {
    Script script;
    script.Then([&](QWidget*) { startPageSecondTime = wizard.GetActiveIndex(); })
        .Do("expect 1101 erster")
        .Do("button next")
        .Then([&](QWidget* w) {
          shownSecondTime = CWnd::FromHandle(w)->GetDlgItemText(1111);
        })
        .Do("button cancel");
    ScriptScope scope(script);
    EXPECT_EQ(wizard.DoModal(), 2);
    EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  }
  EXPECT_EQ(startPageSecondTime, 0);
  EXPECT_EQ(shownSecondTime, "zweiter");
  EXPECT_EQ(wizard.first.inits, 2);
  EXPECT_EQ(wizard.second.inits, 2);
  ASSERT_EQ(wizard.first.windows.size(), 2u);
  EXPECT_FALSE(wizard.first.IsWindow());
  EXPECT_EQ(wizard.last.inits, 0);  // never reached: its window was never made
}

TEST(Wizard, HelpButtonReachesTheCurrentPageAndHeaderShowsInteriorPages) {
  uitest::TestResources();
  Wizard wizard;
  bool headerOnFirst = true, headerOnSecond = false;
  auto headerVisible = [&] {
    for (QWidget* child : wizard.PageArea()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!child->property(ui::kOwnerProperty).isValid() && child->isVisible()) return true;
    }
    return false;
  };
  Script script;
  script.Then([&](QWidget*) { headerOnFirst = headerVisible(); })
      .Do("button help")
      .Do("button next")
      .Then([&](QWidget*) { headerOnSecond = headerVisible(); })
      .Do("button help")
      .Do("button help")
      .Do("button cancel");
  ScriptScope scope(script);
  wizard.DoModal();
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(wizard.first.helps, 1);
  EXPECT_EQ(wizard.second.helps, 2);
  EXPECT_FALSE(headerOnFirst);
  EXPECT_TRUE(headerOnSecond);
  EXPECT_EQ(wizard.second.m_psp.pszHeaderTitle, "Kopfzeile");
}

TEST(Wizard, DisabledButtonIsRefusedByTheJournal) {
  uitest::TestResources();
  Wizard wizard;
  Script script;
  script.Do("button back");
  ScriptScope scope(script);
  EXPECT_EQ(wizard.DoModal(), 2);
  ASSERT_EQ(script.failures.size(), 1u);
  EXPECT_NE(script.failures[0].find("gesperrt"), std::string::npos);
}

QPushButton* SheetButton(Wizard& w, int id) {
  for (auto* b : w.GetSafeHwnd()->findChildren<QPushButton*>()) {
    if (b->property(ui::kControlIdProperty).toInt() == id) return b;
  }
  return nullptr;
}

// A click as the window system delivers it: press and release in the button's middle.
void PostClick(QWidget* button) {
  const QPointF middle = QRectF(button->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QCoreApplication::postEvent(button, new QMouseEvent(type, middle, button->mapToGlobal(middle),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  }
}

// Clicks on Back and Cancel and an Escape key made while a Finish handler blocks the event
// loop: under a hold they are discarded, so the sheet stays on its last page and the next
// Finish ends it; without one they act after the run (Back, then Cancel ends the wizard).
TEST(Wizard, InputDuringABlockingFinishIsDiscardedUnderAHold) {
  struct Case {
    bool hold;
    int result;
  } cases[] = {{true, ID_WIZFINISH}, {false, IDCANCEL}};
  for (const Case& c : cases) {
    uitest::TestResources();
    Wizard wizard;
    wizard.last.refusedFinishes = 1;
    wizard.last.duringFinish = [&] {
      if (wizard.last.finishes > 0) return;
      std::optional<ui::UserInputHold> hold;
      if (c.hold) hold.emplace(&wizard);
      PostClick(SheetButton(wizard, ID_WIZBACK));
      PostClick(SheetButton(wizard, IDCANCEL));
      QCoreApplication::postEvent(wizard.GetSafeHwnd(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    int pageAfterRun = -1;
    Script script;
    script.Do("button next").Do("button next").Do("button finish")
        .Then([&](QWidget* w) { pageAfterRun = w ? wizard.GetActiveIndex() : -1; })
        .Do("button finish");
    ScriptScope scope(script);
    EXPECT_EQ(wizard.DoModal(), c.result) << c.hold;
    if (c.hold) {
      EXPECT_TRUE(script.failures.empty()) << script.failures.front();
      EXPECT_EQ(pageAfterRun, 2);
      EXPECT_EQ(wizard.last.finishes, 2);
    }
  }
}

// Pages that die first leave the sheet: it counts only the living ones, the current page
// stays current, and neither the sheet's buttons nor its destructor reach a dead page (the
// sanitizer build sees any such call). A sheet that dies first leaves its pages free.
TEST(Wizard, PagesAndSheetMayBeDestroyedInEitherOrder) {
  uitest::TestResources();
  auto first = std::make_unique<Page>(110, PSWIZB_NEXT, 1101);
  auto second = std::make_unique<Page>(111, PSWIZB_BACK | PSWIZB_NEXT, 1111);
  auto last = std::make_unique<Page>(112, PSWIZB_BACK | PSWIZB_FINISH, 0);
  auto survivor = std::make_unique<Page>(112, PSWIZB_BACK | PSWIZB_FINISH, 0);
  {
    CPropertySheetEx sheet("");
    for (Page* page : {first.get(), second.get(), last.get(), survivor.get()}) sheet.AddPage(page);
    int countAfterDelete = -1, activeAfterDelete = -1;
    bool currentStayed = false, ended = false;
    Script script;
    script.Do("button next")
        .Then([&](QWidget*) {
          first.reset();  // a page before the current one
          countAfterDelete = sheet.GetPageCount();
          activeAfterDelete = sheet.GetActiveIndex();
          currentStayed = sheet.GetActivePage() == second.get();
        })
        .Do("button next")
        .Then([&](QWidget*) { last.reset(); })  // the current page itself
        .Then([&](QWidget*) {
          // No page is current: Next and Back do nothing, Cancel still ends the sheet.
          sheet.PressButton(PSBTN_NEXT);
          sheet.PressButton(PSBTN_BACK);
          ended = sheet.PressButton(PSBTN_CANCEL);
        });
    ScriptScope scope(script);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(countAfterDelete, 3);
    EXPECT_EQ(activeAfterDelete, 0);
    EXPECT_TRUE(currentStayed);
    EXPECT_TRUE(ended);
    ASSERT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(0), second.get());
    EXPECT_EQ(sheet.GetPage(1), survivor.get());
    second.reset();  // after the showing
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetPageIndex(survivor.get()), 0);
  }
  EXPECT_EQ(survivor->GetSheet(), nullptr);
  survivor.reset();

  // The export wizard's form: pages as members of the derived sheet, shown, then destroyed.
  auto wizard = std::make_unique<Wizard>();
  Script script;
  script.Do("button next").Do("button cancel");
  ScriptScope scope(script);
  EXPECT_EQ(wizard->DoModal(), IDCANCEL);
  wizard.reset();
}

}  // namespace
