/*
 * Holds the part list values as fields, filled from the export settings at construction and moved
 * to and from the edits by DoDataExchange. Nothing is stored from here: the owning dialog calls
 * UpdateData(true) and copies the fields on OK or export. The reference to that dialog serves to
 * find the help file.
 */
#include "config/part_list_tab.h"

#include "config/config_dialog.h"
#include "config/file_dialog_factory.h"
#include "config/tab_values.h"
#include "host/file_nav_dialog.h"
#include "host/help_topics.h"
#include "host/registry_values.h"
#include "settings/export_settings.h"
#include "ui/data_exchange.h"

namespace {

constexpr int kTemplateEdit = 219;
constexpr int kBrowseButton = 220;

constexpr uint32_t Help(int control) { return zelvant::HelpNumber(CPartListTab::IDD, control); }
// Pairs of control id and help number; the closing 0, 0 marks the end, as the table is passed
// without a length.
constexpr uint32_t kHelpPairs[] = {
    1023, Help(1023), 1022, Help(1022), 1025, Help(1025), 1026, Help(1026), 1027, Help(1027),
    1028, Help(1028), 1029, Help(1029), 1024, Help(1024), 219,  Help(219),  0,    0};

}  // namespace

CPartListTab::CPartListTab(CConfigDialog& dialog) : CAcUiTabChildDialog(IDD), dialog_(dialog) {
  CopyPartListValues(GetExportSettings(), *this);
  BindCommand(kBrowseButton, [this] { OnBrowse(); });
}

// The same list serves both directions: pDX decides whether the edits are read into the fields or
// written from them.
void CPartListTab::DoDataExchange(CDataExchange* pDX) {
  CAcUiTabChildDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1023, PartListFirstPos);
  DDX_Text(pDX, 1022, PartListFirstRow);
  DDX_Text(pDX, 1025, PartListFreeNum);
  DDX_Text(pDX, 1026, PartListFreeRows);
  DDX_Text(pDX, 1027, PartListIndexFt);
  DDX_Text(pDX, 1028, PartListIndexKt);
  DDX_Text(pDX, 1029, PartListIndexNt);
  DDX_Text(pDX, 1024, PartListStepWidth);
  DDX_Text(pDX, kTemplateEdit, PartListTemplate);
}

bool CPartListTab::OnHelpInfo(const HELPINFO& info) {
  if (zelvant::IsControlHelpRequest(info)) {
    return zelvant::ShowControlHelp(dialog_.HelpFile(), info, kHelpPairs);
  }
  return CAcUiTabChildDialog::OnHelpInfo(info);
}

std::unique_ptr<CFileDialogEx> CPartListTab::CreateFileDialog(bool open, const char* filter,
                                                              uint32_t flags) {
  return MakeConfigFileDialog(open, filter, flags);
}

void CPartListTab::OnBrowse() {
  // The choice goes into a local first, so cancelling either dialog leaves PartListTemplate as it
  // was.
  std::string chosen;
  if (IsNtFiveOrLater()) {
    std::unique_ptr<CFileDialogEx> files = CreateFileDialog(true, kTemplateFilter, 0);
    if (files->DoModal() != IDOK) return;
    chosen = files->GetPathName();
  } else if (ShowFileNavDialog(false, "Vorlagendatei wählen", "", "xltx", "", chosen, false,
                               false) != 0) {
    return;
  }
  PartListTemplate = chosen;
  UpdateData(false);
}
