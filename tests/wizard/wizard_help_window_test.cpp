// The help window that "Hilfe" opens from the modal wizard: it belongs to the wizard, so it
// takes clicks while the wizard stays open, lies on the screen, and stays open when the
// wizard ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include "cad/ads.h"
#include "cad/hostui.h"
#include "module_environment.h"
#include "settings/export_settings.h"
#include "ui/help.h"
#include "ui_test_support.h"
#include "wizard/wizz_prop.h"
#include "wizard_shared_values.h"

namespace {

auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new testsupport::ModuleEnvironment);

// Counts the mouse presses that reach a widget.
class PressCounter : public QObject {
 public:
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
};

QTextBrowser* HelpWindow() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* browser = qobject_cast<QTextBrowser*>(widget);
    if (browser && browser->isWindow() && browser->isVisible()) return browser;
  }
  return nullptr;
}

TEST(WizardHelpWindow, TakesAClickWhileTheWizardIsOpenAndLiesOnTheScreen) {
  GetExportSettings().PartListTemplate = "vorlage.xltx";
  cadhost::uiHooks().help = [](const char* file, const char* topic, int) {
    return ui::ShowHelpTopic(file ? file : "", topic ? topic : "") ? RTNORM : RTERROR;
  };
  wizardtest::Shared shared;
  CWizzProp wizard("", nullptr, 0, QImage(), nullptr, QImage(), shared.Links());
  PressCounter counter;
  QPointer<QTextBrowser> help;
  bool opened = false, onScreen = false, ownedByWizard = false;
  uitest::Script script;
  script.Do("button help").Then([&](QWidget* active) {
    help = HelpWindow();
    if (!help) return;
    opened = true;
    ownedByWizard = help->window() == help && help->parentWidget() != nullptr &&
                    help->parentWidget()->window() == active->window();
    onScreen = help->screen()->availableGeometry().contains(help->frameGeometry());
    help->viewport()->installEventFilter(&counter);
    // Through the window system, as a person's click comes: a window that a modal dialog
    // blocks never sees it.
    const QPoint inside = help->viewport()->mapTo(help, QPoint(20, 20));
    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
  });
  script.Do("button cancel");
  uitest::ScriptScope scope(script);
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  cadhost::uiHooks().help = nullptr;
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  ASSERT_TRUE(opened) << "no help window opened";
  EXPECT_EQ(counter.presses, 1) << "the modal wizard blocks the help window";
  EXPECT_TRUE(ownedByWizard);
  EXPECT_TRUE(onScreen);
  // The wizard is gone; its help stays open with the wizard's owner (here none).
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->parentWidget(), nullptr);
  ui::CloseHelpWindows();
  GetExportSettings() = ExportSettings();
}

// F1 asks for the help of the dialog it is pressed in: on a page's field its popup, on the
// wizard's own buttons the wizard's topic, as "Hilfe" does.
TEST(WizardHelpKey, OnTheWizardsButtonsOpensTheWizardsTopic) {
  GetExportSettings().PartListTemplate = "vorlage.xltx";
  cadhost::uiHooks().help = nullptr;
  cadhost::ClearRecordedHelpRequests();
  wizardtest::Shared shared;
  CWizzProp wizard("", nullptr, 0, QImage(), nullptr, QImage(), shared.Links());
  uitest::Script script;
  script.Then([&](QWidget* active) {
    QPushButton* next = nullptr;
    for (QPushButton* button : active->window()->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("&Weiter >")) next = button;
    }
    if (!next) return;
    next->setFocus();
    QTest::keyClick(next, Qt::Key_F1);
  });
  script.Do("button cancel");
  uitest::ScriptScope scope(script);
  wizard.DoModal();
  const auto& requests = cadhost::RecordedHelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].topic, "html/zelvant1210");
  GetExportSettings() = ExportSettings();
}

}  // namespace
