#pragma once
// CPartListTab: the configuration dialog's tab "Stücklistendaten" (template 226): the
// workbook template and the layout of the part list. It copies its values from the export
// settings when it is constructed; the configuration dialog stores them.

#include <cstdint>
#include <memory>
#include <string>

#include "host/file_dialog_ex.h"
#include "ui/tab_dialog.h"

class CConfigDialog;

class CPartListTab : public CAcUiTabChildDialog {
 public:
  static constexpr int IDD = 226;
  // The template filter: the workbook templates the spreadsheet server reads.
  static constexpr const char* kTemplateFilter =
      "Mustervorlage(*.xltx;*.xltm)|*.xltx;*.xltm|";

  explicit CPartListTab(CConfigDialog& dialog);

  // Taking reads 1023, 1022, 1025, 1026, 1027, 1028, 1029, 1024 (integers), then 219, and
  // stops at the first entry that is not an integer.
  void DoDataExchange(CDataExchange* pDX) override;
  // Popup help on the nine edits; other requests go to the framework.
  bool OnHelpInfo(const HELPINFO& info) override;
  virtual std::unique_ptr<CFileDialogEx> CreateFileDialog(bool open, const char* filter,
                                                          uint32_t flags);

  int32_t PartListFirstPos = 1;
  int32_t PartListFirstRow = 1;
  int32_t PartListFreeNum = 0;
  int32_t PartListFreeRows = 0;
  int32_t PartListIndexFt = 1;
  int32_t PartListIndexKt = 2;
  int32_t PartListIndexNt = 3;
  int32_t PartListStepWidth = 1;
  std::string PartListTemplate;

 private:
  // "Durchsuchen": a chosen template becomes the field and every edit shows its field again.
  void OnBrowse();

  CConfigDialog& dialog_;
};
