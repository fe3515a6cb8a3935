#pragma once
// CFirstPage: the export wizard's welcome page (template 203). It greets the user, says
// whether a configuration exists, and takes the target workbook's name and the two options
// "bereits bestehende Dateien überschreiben" and "Assistent nach Beendigung des
// Exportvorganges schließen". Next moves on only with a name that may be written: an
// existing file is replaced only when the user agreed (by the overwrite option, the file
// dialog's question or the page's own question). "Konfiguration" ends the wizard with the
// cancel result and asks the export driver for the configuration dialog.

#include <cstdint>
#include <memory>
#include <string>

#include "host/file_dialog_ex.h"
#include "ui/controls.h"
#include "ui/property_sheet.h"
#include "wizard/wizard_shared.h"

class CFirstPage : public CPropertyPageEx {
 public:
  static constexpr int IDD = 203;
  static constexpr int kFileEdit = 203;
  static constexpr int kBrowseButton = 204;
  static constexpr int kCloseCheck = 205;
  static constexpr int kOverwriteCheck = 206;
  static constexpr int kConfigureButton = 207;
  // The Browse dialog's filters: the server writes OOXML workbooks, those made from a macro
  // template with macros.
  static constexpr const char* kWorkbookFilter = "Microsoft Excel - Dateien (*.xlsx)|*.xlsx|";
  static constexpr const char* kMacroWorkbookFilter =
      "Microsoft Excel - Dateien mit Makros (*.xlsm)|*.xlsm|";

  explicit CFirstPage(WizardShared& shared);

  // Creates the module's file dialog: for opening when `open`, else for saving; no default
  // extension, no initial name, no flags, no parent. The caller owns it.
  virtual std::unique_ptr<CFileDialogEx> CreateFileDialog(bool open, const char* filter);

  void DoDataExchange(CDataExchange* pDX) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  int OnWizardNext() override;
  bool OnPaint(QPainter& painter) override;
  bool OnHelpInfo(const HELPINFO& info) override;

  CEdit fileEdit;
  std::string fileName;
  int32_t closeWhenFinished = 0;
  int32_t overwriteFiles = 0;
  int32_t chosenByBrowse = 0;
  int32_t configurationFound = 0;

 private:
  void OnBrowse();
  void OnConfigure();
  void FocusFileEdit();

  WizardShared& shared_;
};

// The workbook name proposed for a drawing: its three-letter extension replaced by
// `extension` (Welle.dxf gives Welle.xlsx); a name without one gets "." and `extension`
// appended. The page passes the extension of the configured template's workbook
// (WorkbookExtensionFor): "xlsm" for a macro template.
std::string ProposedWorkbookName(const std::string& drawingName,
                                 const std::string& extension = "xlsx");

// The welcome text's parts, as the page draws them.
namespace welcome_text {
inline constexpr const char* kTitle = "Willkommen";
std::string Body();
// The two lines about the configuration: found (black) or not found (red).
std::string ConfigurationLines(bool found);
}  // namespace welcome_text
