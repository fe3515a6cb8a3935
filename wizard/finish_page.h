#pragma once
// CFinishPage: the export wizard's last page (template 209). It shows what will be exported
// (the target workbook and the title data as the title data page holds them), a status line
// and a progress bar, and runs the export when Finish is pressed. With the first page's
// option "Assistent nach Beendigung des Exportvorganges schließen" off, the page stays open
// after the run and shows its outcome; the next Finish then closes the wizard, unless the
// target file or the configuration changed in between, which makes the page ready again.
// The page owns the BOM reader's row lists.

#include <cstdint>
#include <string>

#include "drawing/bom_rows.h"
#include "export/export_page.h"
#include "ui/controls.h"
#include "ui/property_sheet.h"
#include "wizard/wizard_shared.h"

class CFinishPage : public CPropertyPageEx, public CExportPage {
 public:
  static constexpr int IDD = 209;
  static constexpr int kFileText = 1031;
  static constexpr int kDrawingNumberText = 244;
  static constexpr int kDescription1Text = 252;
  static constexpr int kDescription2Text = 258;
  static constexpr int kAuthorText = 245;
  static constexpr int kDateText = 246;
  static constexpr int kStatusText = 220;
  static constexpr int kProgressBar = 221;
  static constexpr const char* kWaiting = "Warte...";

  explicit CFinishPage(WizardShared& shared);

  void DoDataExchange(CDataExchange* pDX) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnWizardFinish() override;

  // The export run over the spreadsheet server, on this page.
  void ExportToExcel();

  // What the export run reads from and shows on this page.
  std::string TargetFileText() const override { return fileText; }
  std::string DrawingNumberText() const override { return znrText; }
  std::string Descr1Text() const override { return descr1Text; }
  std::string Descr2Text() const override { return descr2Text; }
  std::string AuthorText() const override { return authorText; }
  std::string DateText() const override { return dateText; }
  void SetRange(int32_t lower, int32_t upper) override;
  void SetProgressPos(int position) override;
  void SetStatusText(const std::string& text) override { statusText = text; }
  void TransferTextsToControls() override;
  CWnd* MessageBoxOwner() override { return this; }
  const std::string& AppName() const override { return shared_.appName; }
  const std::map<std::string, std::string>& TitleAttributes() const override {
    return shared_.titleAttributes;
  }
  const ExportSettings& Settings() const override;
  CBomRows& BomRows() override { return bomRows; }

  std::string fileText;
  std::string znrText;
  std::string descr1Text;
  std::string descr2Text;
  std::string authorText;
  std::string dateText;
  std::string statusText;
  int32_t exportDone = 0;
  CProgressCtrl progress;
  CBomRows bomRows;

 private:
  WizardShared& shared_;
};
