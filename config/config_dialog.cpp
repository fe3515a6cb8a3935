/*
 * Moves configuration values between the export settings, the tabs' fields, their controls and a
 * configuration file. TakeTabValues is the gate for both OK and export, so neither works with
 * fields older than the controls. Import runs the other way, from file to record to fields to
 * controls, and then waits for OK like typed entries. The remembered tab index is the caller's
 * variable, written through a reference while the dialog runs.
 */
#include "config/config_dialog.h"

#include <cstdio>
#include <utility>

#include "config/dialog_store_section.h"
#include "config/file_dialog_factory.h"
#include "config/tab_values.h"
#include "host/file_nav_dialog.h"
#include "host/help_topics.h"
#include "host/registry_values.h"
#include "settings/config_file.h"
#include "settings/disk_file.h"
#include "settings/export_settings.h"
#include "ui/message_box.h"
#include "ui/resources.h"

namespace {

void ShowOpenFailure(const std::string& path, FileOpenCause cause) {
  char text[2048];
  std::snprintf(text, sizeof text, "Datei %s kann nicht geöffnet werden,\nFehler: %u",
                path.c_str(), static_cast<unsigned>(cause));
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

void ShowWriteFailure(const std::string& path) {
  AfxMessageBox("Datei " + path + " konnte nicht vollständig geschrieben werden.",
                MB_ICONEXCLAMATION);
}

void ShowResourceMessage(int stringId) {
  AfxMessageBox(ui::LoadResourceString(stringId).value_or(""), MB_OK);
}

}  // namespace

// Members are built in the order of their declaration, so the tabs receive *this before title_,
// configTabIndex_ and helpFile_ are set. A tab's constructor may keep the reference but must not
// call HelpFile().
CConfigDialog::CConfigDialog(CWnd* parent, std::string title, int& configTabIndex,
                             std::string helpFile)
    : CAcUiTabMainDialog(IDD, parent),
      partListTab(*this),
      titleBlockTab(*this),
      partRefTab(*this),
      title_(std::move(title)),
      configTabIndex_(configTabIndex),
      helpFile_(std::move(helpFile)) {
  BindCommand(kHelpButton, [this] { OnHelp(); });
  BindCommand(kMenuHelp, [this] { OnHelp(); });
  BindCommand(kMenuImport, [this] { ImportConfiguration(); });
  BindCommand(kMenuExport, [this] { ExportConfiguration(); });
  BindCommand(kMenuAbout, [] {});
}

// The tabs are members and are gone before the base class destructor runs, so they are taken down
// here while they still exist.
CConfigDialog::~CConfigDialog() { DestroyTabs(); }

bool CConfigDialog::OnInitDialog() {
  CAcUiTabMainDialog::OnInitDialog();
  if (!title_.empty()) SetWindowText(title_);
  SetTabControl(kTabControl);
  AddTab(0, "Stücklistendaten", CPartListTab::IDD, &partListTab);
  AddTab(1, "Schriftfelddaten", CTitleBlockTab::IDD, &titleBlockTab);
  AddTab(2, "Teilereferenzen", CPartRefTab::IDD, &partRefTab);

  // The dialog name selects the store section, so it must be set before the section and
  // GetDialogData below are used.
  SetDialogName(kSettingsSection);
  // Refreshes the record only; the tabs keep what they copied at construction.
  CDialogStoreSection section(*this);
  GetExportSettings().LoadFromStore(section);

  uint32_t storedTab = 0;
  if (GetDialogData(store_keys::kCurrentConfigTab, storedTab)) {
    configTabIndex_ = static_cast<int>(storedTab);
  }
  // A stored index that names no tab can only come from an altered store.
  if (!SetActiveTab(configTabIndex_)) SetActiveTab(0);
  return true;
}

void CConfigDialog::OnTabChanged(int index) { configTabIndex_ = index; }

// On success the tab active at the start is shown again. With tab 0 active and a three-letter
// column in tab 2, tabs 0 and 1 are already taken into their fields, tab 2 stays shown and
// configTabIndex_ becomes 2.
bool CConfigDialog::TakeTabValues() {
  const int active = GetActiveTab();
  CAcUiTabChildDialog* const tabs[] = {&partListTab, &titleBlockTab, &partRefTab};
  for (int index = 0; index < 3; ++index) {
    if (tabs[index] == &titleBlockTab) titleBlockTab.CommitSelections();
    // The tab is shown while it takes its entries: a rejected entry can only have the focus
    // on the visible tab. Nothing is painted in between when all entries pass.
    SetActiveTab(index);
    if (!tabs[index]->UpdateData(true)) {
      configTabIndex_ = index;
      return false;
    }
  }
  SetActiveTab(active);
  return true;
}

void CConfigDialog::OnOK() {
  if (!TakeTabValues()) return;
  // Starts from a copy of the current settings, so a setting no tab holds keeps its value when the
  // whole record is stored.
  ExportSettings values = GetExportSettings();
  CopyPartListValues(partListTab, values);
  CopyTitleBlockValues(titleBlockTab, values);
  CopyPartRefValues(partRefTab, values);
  CDialogStoreSection section(*this);
  values.WriteToStore(section);
  GetExportSettings() = values;

  configTabIndex_ = GetActiveTab();
  SetDialogData(store_keys::kCurrentConfigTab, static_cast<uint32_t>(configTabIndex_));
  CAcUiTabMainDialog::OnOK();
}

void CConfigDialog::OnHelp() {
  zelvant::OpenHelpTopic(helpFile_, zelvant::ConfigHelpTopic(configTabIndex_));
}

std::unique_ptr<CFileDialogEx> CConfigDialog::CreateFileDialog(bool open, const char* filter,
                                                               uint32_t flags) {
  return MakeConfigFileDialog(open, filter, flags);
}

// The two dialogs report a choice differently, DoModal with IDOK and ShowFileNavDialog with 0. The
// first takes an open flag, the second a save flag, hence the negation.
bool CConfigDialog::ChooseConfigFile(bool save, std::string& path) {
  if (IsNtFiveOrLater()) {
    std::unique_ptr<CFileDialogEx> files =
        CreateFileDialog(!save, kConfigFileFilter, save ? OFN_OVERWRITEPROMPT : 0);
    if (files->DoModal() != IDOK) return false;
    path = files->GetPathName();
    return true;
  }
  const char* title = save ? "Konfigurationsdatei speichern" : "Konfigurationsdatei wählen";
  return ShowFileNavDialog(save, title, "", "cfg", "", path, true, false) == 0;
}

ConfigRecord CConfigDialog::RecordFromTabs() const {
  ConfigRecord record;
  CopyPartListValues(partListTab, record);
  CopyTitleBlockValues(titleBlockTab, record);
  CopyPartRefValues(partRefTab, record);
  return record;
}

void CConfigDialog::RecordToTabs(const ConfigRecord& record) {
  CopyPartListValues(record, partListTab);
  CopyTitleBlockValues(record, titleBlockTab);
  CopyPartRefValues(record, partRefTab);
}

void CConfigDialog::ExportConfiguration() {
  // Taking the entries first makes the file hold what the dialog shows; a rejected entry ends the
  // export before a path is asked for.
  if (!TakeTabValues()) return;
  std::string path;
  if (!ChooseConfigFile(true, path)) return;
  FileOpenCause cause = FileOpenCause::Generic;
  std::unique_ptr<CDiskFile> file = CDiskFile::OpenForWriting(path, cause);
  if (!file) return ShowOpenFailure(path, cause);
  // A file the disk could not take whole is not passed over in silence; closing replaces
  // the old file only then, and a failure of that is told as well.
  if (!WriteConfigFile(*file, RecordFromTabs()) || !file->Close(cause)) ShowWriteFailure(path);
}

void CConfigDialog::ImportConfiguration() {
  std::string path;
  if (!ChooseConfigFile(false, path)) return;
  // The record is filled apart from the tabs, so a failed read leaves their fields untouched.
  ConfigRecord record;
  {
    FileOpenCause cause = FileOpenCause::Generic;
    std::unique_ptr<CDiskFile> file = CDiskFile::OpenForReading(path, cause);
    if (!file) return ShowOpenFailure(path, cause);
    if (ReadConfigFile(*file, record, ShowResourceMessage) != ConfigImport::Imported) return;
  }
  // The fields are set first, then UpdateData(false) shows them; without that the next
  // TakeTabValues would read the old texts back over the imported values.
  RecordToTabs(record);
  partListTab.UpdateData(false);
  titleBlockTab.UpdateData(false);
  titleBlockTab.RefreshLists();
  partRefTab.UpdateData(false);
}

std::optional<TitleBlockPick> CConfigDialog::PickTitleBlock() {
  BeginEditorCommand();
  // The pick is held until the editor command is completed, so the pair is closed also when
  // nothing was picked.
  std::optional<TitleBlockPick> pick = SelectTitleBlock();
  CompleteEditorCommand();
  return pick;
}

namespace zelvant {

// The index may change even when false is returned, since tab changes write through the reference;
// only OK stores it.
bool RunConfigDialog(CWnd* parent, int& configTabIndex, const std::string& helpFile) {
  CConfigDialog dialog(parent, kConfigDialogTitle, configTabIndex, helpFile);
  return dialog.DoModal() == IDOK;
}

}  // namespace zelvant
