#pragma once
// Property sheets in wizard style and their pages.
//
// A sheet shows one page at a time, with Back, Next (or Finish), Cancel and Help below.
// Exterior pages (PSP_HIDEHEADER) show the watermark at their left on a white background;
// interior pages show a header with title, subtitle and header image above them.
//
// Each DoModal makes the page windows anew (a page's window is made when it first becomes
// current in that showing, and OnInitDialog runs then); the page objects keep their fields.
// Next asks the page (OnWizardNext: -1 refuses, 0 goes to the next page, a template id to
// that page), then lets it take its controls (OnKillActive), then activates the new page.
// Finish asks OnWizardFinish (false refuses) and ends with ID_WIZFINISH (12325); Cancel
// ends with IDCANCEL (2). A page's SetWizardButtons request is posted to the sheet and
// applied after the current event, so a request made while a page is activated takes effect
// after the activation.
//
// A sheet does not own its pages. Pages and sheet may be destroyed in either order (pages are
// usually members of a derived sheet and so die before the sheet's own destructor runs): a
// page leaves its sheet when it is destroyed, and the sheet never touches it afterwards.

#include <QImage>
#include <QIcon>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog.h"

// Sheet flags.
constexpr uint32_t PSH_USEHICON = 0x2;
constexpr uint32_t PSH_WIZARD = 0x20;
constexpr uint32_t PSH_USECALLBACK = 0x100;
constexpr uint32_t PSH_HASHELP = 0x200;
constexpr uint32_t PSH_WIZARDCONTEXTHELP = 0x1000;
constexpr uint32_t PSH_WIZARD97 = 0x01000000;
constexpr uint32_t PSH_WATERMARK = 0x8000;
constexpr uint32_t PSH_HEADER = 0x80000;
// Page flags.
constexpr uint32_t PSP_HASHELP = 0x20;
constexpr uint32_t PSP_HIDEHEADER = 0x800;
constexpr uint32_t PSP_USEHEADERTITLE = 0x1000;
constexpr uint32_t PSP_USEHEADERSUBTITLE = 0x2000;
// Wizard buttons.
constexpr uint32_t PSWIZB_BACK = 0x1;
constexpr uint32_t PSWIZB_NEXT = 0x2;
constexpr uint32_t PSWIZB_FINISH = 0x4;
constexpr uint32_t PSWIZB_DISABLEDFINISH = 0x8;
// Buttons for PressButton.
constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

class CPropertySheetEx;

class CPropertyPageEx : public CDialog {
 public:
  // Header title and subtitle are string ids of the current resource module (0: none).
  explicit CPropertyPageEx(int templateId, int captionId = 0, int headerTitleId = 0,
                           int headerSubTitleId = 0);
  // Leaves the sheet the page was added to (which then no longer counts it).
  ~CPropertyPageEx() override;

  struct PageHeader {
    uint32_t dwFlags = 0;
    std::string pszHeaderTitle;
    std::string pszHeaderSubTitle;
    std::string pszTitle;
  } m_psp;

  // The sheet the page belongs to while it is added to one.
  CPropertySheetEx* GetSheet() const { return sheet_; }

  // Default: fills the controls again on every activation after the first of a showing.
  virtual bool OnSetActive();
  // Default: takes the controls into the fields; false keeps the page current.
  virtual bool OnKillActive();
  virtual int OnWizardBack();
  virtual int OnWizardNext();
  virtual bool OnWizardFinish();
  virtual bool OnQueryCancel();
  // Ends the sheet with `result` (e.g. IDCANCEL from a button of the page).
  void EndDialog(int result) override;

 private:
  friend class CPropertySheetEx;
  CPropertySheetEx* sheet_ = nullptr;
  bool firstSetActive_ = true;
};

class CPropertySheetEx : public CWnd {
 public:
  CPropertySheetEx(const std::string& caption, CWnd* parent = nullptr, int startPage = 0,
                   const QImage& watermark = QImage(), const void* palette = nullptr,
                   const QImage& header = QImage());
  ~CPropertySheetEx() override;

  struct SheetHeader {
    uint32_t dwFlags = PSH_WIZARD97;
    QIcon hIcon;
    int nStartPage = 0;
  } m_psh;

  void AddPage(CPropertyPageEx* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPageEx* GetPage(int index) const;
  int GetPageIndex(const CPropertyPageEx* page) const;
  int GetActiveIndex() const { return active_; }
  CPropertyPageEx* GetActivePage() const { return GetPage(active_); }
  bool SetActivePage(int index);

  // 12325 after Finish, 2 after Cancel (or what a page gave to EndDialog).
  virtual int DoModal();
  void EndDialog(int result);
  // Posts the button states; applied after the current event.
  void SetWizardButtons(uint32_t flags);
  uint32_t GetWizardButtons() const { return buttons_; }
  // Presses a button as the user would (a disabled button does nothing; returns false).
  bool PressButton(int button);
  bool IsButtonEnabled(int button) const;
  void SetTitle(const std::string& caption) { caption_ = caption; }

  // The window of the current page's area, for pictures and tests.
  QWidget* PageArea() const;

 private:
  class Window;
  friend class CPropertyPageEx;
  // A page that is being destroyed leaves the sheet.
  void ForgetPage(CPropertyPageEx* page);
  void BuildWindow();
  void ApplyButtons(uint32_t flags);
  void Activate(int index);
  void LayoutPage(CPropertyPageEx* page);
  void UpdateHeader(CPropertyPageEx* page);
  void Next();
  void Back();
  void Finish();
  void Cancel();
  void Help();
  int TargetOf(int result, int step) const;
  QSize PageAreaSize() const;

  std::string caption_;
  CWnd* parent_;
  QImage watermark_;
  QImage header_;
  std::vector<CPropertyPageEx*> pages_;
  int active_ = -1;
  uint32_t buttons_ = 0;
  int result_ = IDCANCEL;
  bool ended_ = false;
  std::function<void()> quitLoop_;
  struct Parts;
  std::unique_ptr<Parts> parts_;
};
