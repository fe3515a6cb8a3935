#include "wizard/finish_page.h"

#include "host/help_topics.h"
#include "settings/export_settings.h"
#include "ui/data_exchange.h"
#include "ui/input_hold.h"
#include "wizard/first_page.h"
#include "wizard/second_page.h"

namespace {
constexpr int kHeaderTitleString = 61465;
constexpr int kHeaderSubTitleString = 61469;
constexpr int kFirstPageIndex = 0;
constexpr int kTitlePageIndex = 1;
}  // namespace

CFinishPage::CFinishPage(WizardShared& shared)
    : CPropertyPageEx(IDD, 0, kHeaderTitleString, kHeaderSubTitleString), shared_(shared) {
  m_psp.dwFlags |= PSP_HASHELP;
  BindCommand(ID_HELP, [this] { zelvant::OpenHelpTopic(shared_.helpFile, zelvant::kWizardHelpTopic); });
}

void CFinishPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPageEx::DoDataExchange(pDX);
  DDX_Control(pDX, kProgressBar, progress);
  // The texts only go to the controls; the page never reads them back.
  if (pDX->m_bSaveAndValidate) return;
  DDX_Text(pDX, kFileText, fileText);
  DDX_Text(pDX, kDrawingNumberText, znrText);
  DDX_Text(pDX, kDescription1Text, descr1Text);
  DDX_Text(pDX, kDescription2Text, descr2Text);
  DDX_Text(pDX, kAuthorText, authorText);
  DDX_Text(pDX, kDateText, dateText);
  DDX_Text(pDX, kStatusText, statusText);
}

bool CFinishPage::OnInitDialog() {
  CPropertyPageEx::OnInitDialog();
  progress.SetRange(0, 0);
  progress.SetStep(1);
  statusText = kWaiting;
  UpdateData(false);
  return true;
}

bool CFinishPage::OnSetActive() {
  if (CPropertySheetEx* sheet = GetSheet()) {
    sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_FINISH);
  }
  // Compared exactly: names that differ in letter case are different files here.
  if (shared_.targetFile != fileText || shared_.configChanged) {
    statusText = kWaiting;
    exportDone = 0;
  }
  fileText = shared_.targetFile;
  if (CPropertySheetEx* sheet = GetSheet()) {
    if (auto* titlePage = dynamic_cast<CSecondPage*>(sheet->GetPage(kTitlePageIndex))) {
      const TitleData& title = titlePage->titleData;
      znrText = title.drawingNumber;
      descr1Text = title.description1;
      descr2Text = title.description2;
      authorText = title.author;
      dateText = FormatTitleDate(title.date);
    }
  }
  UpdateData(false);
  return CPropertyPageEx::OnSetActive();
}

bool CFinishPage::OnWizardFinish() {
  if (exportDone == 0) {
    {
      // The run blocks the event loop; what the user does in the wizard meanwhile is
      // discarded instead of acting on the wizard after the run.
      const ui::UserInputHold hold(GetSheet());
      ExportToExcel();
    }
    bomRows.DeleteRows();
    const auto* firstPage =
        GetSheet() ? dynamic_cast<CFirstPage*>(GetSheet()->GetPage(kFirstPageIndex)) : nullptr;
    exportDone = firstPage ? firstPage->closeWhenFinished : 0;
    if (exportDone == 0) {
      exportDone = 1;
      return false;  // stays open and shows the outcome
    }
  }
  return CPropertyPageEx::OnWizardFinish();
}

void CFinishPage::ExportToExcel() { RunExcelExport(*this); }

void CFinishPage::SetRange(int32_t lower, int32_t upper) { progress.SetRange(lower, upper); }

void CFinishPage::SetProgressPos(int position) {
  // The run blocks the event loop. The bar repaints itself at once whenever the new position
  // changes what it shows, so it visibly advances without a repaint for every line.
  progress.SetPos(position);
}

void CFinishPage::TransferTextsToControls() { UpdateData(false); }

const ExportSettings& CFinishPage::Settings() const { return GetExportSettings(); }
