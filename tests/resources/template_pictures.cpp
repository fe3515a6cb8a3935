/*
 * Opens the wizard and the configuration dialog modally and lets a journal source operate them.
 * Whenever the modal loop asks the source for its next event, a callback gets the active window,
 * grabs it if the wanted page is showing, and answers with the command that leads on. The last
 * command cancels the window, which ends DoModal. The dialog classes here do little beyond showing
 * their templates, so no settings or export code takes part.
 */
#include "template_pictures.h"

#include <QApplication>
#include <QTimer>

#include "resources/zelvant_resources.h"
#include "ui/controls.h"
#include "ui/journal.h"
#include "ui/property_sheet.h"
#include "ui/tab_dialog.h"

namespace zelvanttest {
namespace {

using namespace zelvant;

// A page that only shows its template.
class PlainPage : public CPropertyPageEx {
 public:
  // An exterior page hides the sheet's header; the other pages show it with the title and subtitle
  // strings.
  PlainPage(int id, int title, int subtitle, uint32_t buttons, bool exterior)
      : CPropertyPageEx(id, 0, title, subtitle), buttons_(buttons) {
    m_psp.dwFlags |= PSP_HASHELP | (exterior ? PSP_HIDEHEADER : 0);
  }
  bool OnSetActive() override {
    // The buttons belong to the sheet and not to the page, so each page sets its own set whenever
    // it becomes active.
    GetSheet()->SetWizardButtons(buttons_);
    return CPropertyPageEx::OnSetActive();
  }

 private:
  uint32_t buttons_;
};

class PlainTab : public CAcUiTabChildDialog {
 public:
  bool OnInitDialog() override {
    CAcUiTabChildDialog::OnInitDialog();
    CAcUiSelectButton pick;
    // One class serves all three tabs. A tab without control 227 fails to attach the button and
    // skips loading its picture.
    if (pick.SubclassDlgItem(227, this)) pick.AutoLoad();
    return true;
  }
};

class PlainConfig : public CAcUiTabMainDialog {
 public:
  PlainConfig() : CAcUiTabMainDialog(IDD_CONFIG_DIALOG) {}
  bool OnInitDialog() override {
    CAcUiTabMainDialog::OnInitDialog();
    SetWindowText("zelvant Konfiguration");
    SetTabControl(211);
    AddTab(0, "Stücklistendaten", IDD_PART_LIST_TAB, &tabs[0]);
    AddTab(1, "Schriftfelddaten", IDD_TITLE_BLOCK_TAB, &tabs[1]);
    AddTab(2, "Teilereferenzen", IDD_PART_REF_TAB, &tabs[2]);
    SetActiveTab(0);
    return true;
  }
  // AddTab receives the addresses of these objects, so they are members and live as long as the
  // dialog.
  PlainTab tabs[3];
};

// Runs `show` and, each time a window is active, calls `act` until it returns false.
class Driver : public ui::JournalSource {
 public:
  explicit Driver(std::function<std::string(QWidget*)> act) : act_(std::move(act)) {}
  bool IsJournal() const override { return true; }
  ui::JournalEvent Next() override {
    ui::JournalEvent e;
    std::string line = act_(ui::ActiveWindow());
    // An empty line from the callback becomes a default event, so nothing is carried out in the
    // window.
    if (line.empty()) return e;
    e.kind = ui::JournalEvent::Action;
    e.text = line;
    return e;
  }
  void Fail(const ui::JournalEvent&, const std::string&) override {}

 private:
  std::function<std::string(QWidget*)> act_;
};

}  // namespace

std::map<std::string, QImage> TakeTemplatePictures() {
  std::map<std::string, QImage> pictures;
  {
    CPropertySheetEx wizard("", nullptr, 0, ui::LoadResourceImage(IDB_WATERMARK), nullptr,
                            ui::LoadResourceImage(IDB_HEADER));
    PlainPage first(IDD_FIRST_PAGE, IDS_WIZARD_TITLE, IDS_TITLE_PAGE_SUBTITLE, PSWIZB_NEXT, true);
    PlainPage second(IDD_TITLE_PAGE, IDS_WIZARD_TITLE, IDS_TITLE_PAGE_SUBTITLE,
                     PSWIZB_BACK | PSWIZB_NEXT, false);
    PlainPage last(IDD_FINISH_PAGE, IDS_WIZARD_TITLE, IDS_FINISH_PAGE_SUBTITLE,
                   PSWIZB_BACK | PSWIZB_FINISH, false);
    wizard.AddPage(&first);
    wizard.AddPage(&second);
    wizard.AddPage(&last);
    wizard.m_psh.dwFlags |= 0x1001302;
    wizard.m_psh.hIcon = ui::LoadResourceIcon(IDI_ZELVANT);
    const char* names[] = {"203_first_page", "204_title_page", "209_finish_page"};
    int step = 0;
    // The wizard opens on its first page, so each call can grab at once: page 0 then "next", page
    // 1 then "next", page 2 then "cancel".
    Driver driver([&](QWidget* w) -> std::string {
      if (!w || step >= 3) return {};
      pictures[names[step]] = w->grab().toImage();
      return ++step < 3 ? "button next" : "button cancel";
    });
    ui::SetJournalSource(&driver);
    wizard.DoModal();
    ui::SetJournalSource(nullptr);
  }
  {
    PlainConfig config;
    const char* names[] = {"211_226_part_list_tab", "211_229_title_block_tab", "211_230_part_ref_tab"};
    int step = 0;
    bool tabChosen = false;
    // A tab is chosen in one call and grabbed in a later one, after the switch has been carried
    // out. The commands are "tab 0", "tab 1" with picture 0, "tab 1" again, "tab 2" with picture
    // 1, "tab 2" again, and "button cancel" with picture 2. Choosing a tab twice does not change
    // the result.
    Driver driver([&](QWidget* w) -> std::string {
      if (!w || step >= 3) return {};
      if (!tabChosen) {
        tabChosen = true;
        return "tab " + std::to_string(step);
      }
      tabChosen = false;
      pictures[names[step]] = w->grab().toImage();
      return ++step < 3 ? "tab " + std::to_string(step) : "button cancel";
    });
    ui::SetJournalSource(&driver);
    config.DoModal();
    ui::SetJournalSource(nullptr);
  }
  return pictures;
}

}  // namespace zelvanttest
