/*
 * One exchange routine serves both directions: it fills the controls from titleData or, when
 * OnWizardNext asks for saving, reads them back.
 */
#include "wizard/second_page.h"

#include <ctime>

#include "host/help_topics.h"
#include "ui/data_exchange.h"

namespace {
constexpr int kHeaderTitleString = 61465;
constexpr int kHeaderSubTitleString = 61466;
}  // namespace

CSecondPage::CSecondPage(WizardShared& shared)
    : CPropertyPageEx(IDD, 0, kHeaderTitleString, kHeaderSubTitleString), shared_(shared) {
  m_psp.dwFlags |= PSP_HASHELP;
  BindCommand(ID_HELP, [this] { zelvant::OpenHelpTopic(shared_.helpFile, zelvant::kWizardHelpTopic); });
}

void CSecondPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPageEx::DoDataExchange(pDX);
  DDX_Text(pDX, kDrawingNumberEdit, titleData.drawingNumber);
  DDX_Text(pDX, kDescription2Edit, titleData.description2);
  DDX_Text(pDX, kDescription1Edit, titleData.description1);
  DDX_Text(pDX, kAuthorEdit, titleData.author);
  // The picker exchange works on a time_t, so a local carries the date in, and the assignment
  // after the call brings a picked date back into titleData.
  std::time_t date = static_cast<std::time_t>(titleData.date);
  DDX_DateTimeCtrl(pDX, kDatePicker, date);
  titleData.date = static_cast<int64_t>(date);
}

bool CSecondPage::OnSetActive() {
  // The sheet's buttons are shared by its pages, so they are set at each activation.
  if (CPropertySheetEx* sheet = GetSheet()) sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPageEx::OnSetActive();
}

int CSecondPage::OnWizardNext() {
  // Passing true saves the edits before the base class handles Next.
  UpdateData(true);
  return CPropertyPageEx::OnWizardNext();
}
