// The export wizard in this process, driven by a scripted journal: the buttons each page
// enables, the wizard's help topic from every page, the first page's popup texts and the
// welcome text's colour in both configuration states.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include "cad/hostui.h"
#include "module_environment.h"
#include "resources/zelvant_resources.h"
#include "settings/export_settings.h"
#include "ui/help.h"
#include "ui_test_support.h"
#include "wizard/wizz_prop.h"
#include "wizard_shared_values.h"

namespace {

auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new testsupport::ModuleEnvironment);

using wizardtest::Shared;

class WizardSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    GetExportSettings().PartListTemplate = "vorlage.xltx";
    cadhost::uiHooks().help = nullptr;
    cadhost::ClearRecordedHelpRequests();
  }
  void TearDown() override {
    GetExportSettings() = ExportSettings();
    ui::CloseHelpWindows();
  }
  Shared shared;
  CWizzProp wizard{"", nullptr, 0, QImage(), nullptr, QImage(), shared.Links()};
};

struct Buttons {
  bool back, next, finish;
  bool operator==(const Buttons&) const = default;
};

TEST_F(WizardSheet, EachPageEnablesItsButtonsAndHelpOpensTheWizardTopic) {
  EXPECT_EQ(wizard.m_psh.dwFlags & CWizzProp::kStyleFlags, CWizzProp::kStyleFlags);
  EXPECT_FALSE(wizard.m_psh.hIcon.isNull());
  std::vector<Buttons> seen;
  auto record = [&](QWidget*) {
    seen.push_back({wizard.IsButtonEnabled(PSBTN_BACK), wizard.IsButtonEnabled(PSBTN_NEXT),
                    wizard.IsButtonEnabled(PSBTN_FINISH)});
  };
  uitest::Script script;
  script.Do("set 203 neu.xlsx").Then(record).Do("button help").Do("button next").Then(record)
      .Do("button help").Do("button next").Then(record).Do("button help").Do("button cancel");
  uitest::ScriptScope scope(script);
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(seen, (std::vector<Buttons>{{false, true, false}, {true, true, false}, {true, false, true}}));
  const auto& requests = cadhost::RecordedHelpRequests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.file, shared.helpFile);
    EXPECT_EQ(request.topic, "html/zelvant1210");
  }
}

TEST_F(WizardSheet, HelpKeyOnTheFirstPageShowsThePopupOfItsNumber) {
  const std::string topics = shared.helpFile + "/html/toppics.txt";
  struct Case {
    int control;
    uint32_t number;  // 0: no popup
  } cases[] = {{203, 0x80CB00CB}, {205, 0x80CB00CD}, {206, 0x80CB00CE}, {204, 0}, {207, 0}};
  std::vector<std::string> shown;
  uitest::Script script;
  for (const Case& c : cases) {
    script.Do("help " + std::to_string(c.control)).Then([&](QWidget*) {
      shown.push_back(ui::CurrentHelpPopupText());
      ui::CloseHelpWindows();
    });
  }
  script.Do("button cancel");
  uitest::ScriptScope scope(script);
  wizard.DoModal();
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < shown.size(); ++i) {
    const std::string expected =
        cases[i].number ? ui::ReadPopupText(topics, cases[i].number).value_or("?") : "";
    EXPECT_EQ(shown[i], expected) << cases[i].control;
    if (cases[i].number) {
      EXPECT_FALSE(shown[i].empty()) << cases[i].control;
    }
  }
}

// Pixels of the welcome text's red, as the first page paints itself.
int RedPixels(CWizzProp& wizard) {
  const QImage image = wizard.FirstPage().GetSafeHwnd()->grab().toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
    }
  }
  return red;
}

// The first page proposes and offers the extension the configured template's workbook is
// saved with: .xlsm for a macro template.
TEST_F(WizardSheet, TheProposedNameAndTheBrowseFilterFollowTheTemplate) {
  const struct {
    const char* templ;
    const char* extension;
    const char* filter;
  } cases[] = {{"vorlage.xltx", ".xlsx", "Microsoft Excel - Dateien (*.xlsx)"},
               {"/vorlagen/Makro.XLTM", ".xlsm", "Microsoft Excel - Dateien mit Makros (*.xlsm)"},
               {"makro.xlsm", ".xlsm", "Microsoft Excel - Dateien mit Makros (*.xlsm)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    GetExportSettings().PartListTemplate = c.templ;
    Shared local;
    CWizzProp fresh("", nullptr, 0, QImage(), nullptr, QImage(), local.Links());
    QStringList filters;
    uitest::Script script;
    script.Do("click 204")
        .Then([&](QWidget* w) {
          if (auto* files = qobject_cast<QFileDialog*>(w)) filters = files->nameFilters();
        })
        .Do("file cancel")
        .Do("button cancel");
    uitest::ScriptScope scope(script);
    fresh.DoModal();
    EXPECT_TRUE(script.failures.empty()) << script.failures.front();
    const std::string proposed = fresh.FirstPage().fileName;
    EXPECT_EQ(proposed.substr(proposed.size() - 5), c.extension) << proposed;
    EXPECT_EQ(filters, QStringList{c.filter});
  }
}

TEST_F(WizardSheet, WelcomeTextIsRedOnlyWithoutATemplate) {
  for (const bool configured : {false, true}) {
    GetExportSettings().PartListTemplate = configured ? "vorlage.xltx" : "";
    Shared local;
    CWizzProp fresh("", nullptr, 0, QImage(), nullptr, QImage(), local.Links());
    int red = -1;
    uitest::Script script;
    script.Then([&](QWidget*) { red = RedPixels(fresh); }).Do("button cancel");
    uitest::ScriptScope scope(script);
    fresh.DoModal();
    EXPECT_EQ(fresh.FirstPage().configurationFound, configured ? 1 : 0);
    if (configured) {
      EXPECT_EQ(red, 0);
    } else {
      EXPECT_GT(red, 100);
    }
  }
}

// Clicks on Back and Cancel that wait in the queue while Finish runs the export (which blocks
// the event loop; here it ends at the missing template) are discarded: the wizard stays on its
// summary page, as it does after a run with the close box off, and only the journal's own
// Cancel ends it.
TEST_F(WizardSheet, ClicksQueuedDuringTheExportRunHaveNoEffect) {
  auto postClick = [&](int id) {
    for (auto* button : wizard.GetSafeHwnd()->findChildren<QPushButton*>()) {
      if (button->property(ui::kControlIdProperty).toInt() != id) continue;
      const QPointF middle = QRectF(button->rect()).center();
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            button, new QMouseEvent(type, middle, button->mapToGlobal(middle), Qt::LeftButton,
                                    Qt::LeftButton, Qt::NoModifier));
      }
    }
  };
  int pageAfterRun = -1;
  uitest::Script script;
  // A check's posted input lands behind the journal's next step, the Finish: it is queued
  // during the run.
  script.Do("set 203 neu.xlsx").Do("check 205 off").Do("button next").Do("button next")
      .Then([&](QWidget*) {
        postClick(ID_WIZBACK);
        postClick(IDCANCEL);
      })
      .Do("button finish")
      .Then([&](QWidget* active) { pageAfterRun = active ? wizard.GetActiveIndex() : -1; })
      .Do("button cancel");
  uitest::ScriptScope scope(script);
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(pageAfterRun, 2);
}

}  // namespace
