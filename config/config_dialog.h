#pragma once
// CConfigDialog: the modal configuration dialog (template 211 with menu 128) with its three
// tabs "Stücklistendaten", "Schriftfelddaten" and "Teilereferenzen". It is the only place
// where the export settings are written to the store:
// - OK, the menu item "&Beenden" and Enter let every tab take its entries; when one rejects
//   an entry, its tab is shown with the focus on the entry and nothing is stored. Otherwise
//   every value is written to the store section "wk_zelvant" and into the module's
//   ExportSettings, the active tab under "CurrentConfigTab", and the dialog ends with IDOK.
// - Cancel, Escape and the close box store nothing and end with IDCANCEL.
// - "&Importieren" and "&Exportieren" move the tabs' values from and to a configuration file;
//   nothing reaches the store before OK.
// The remembered tab (`configTabIndex` of the caller) follows every change of tab and picks
// the help topic; a stored "CurrentConfigTab" replaces it when the dialog opens.
//
// The one entry point callers need is RunConfigDialog below.

#include <memory>
#include <optional>
#include <string>

#include "config/part_list_tab.h"
#include "config/part_ref_tab.h"
#include "config/title_block_pick.h"
#include "config/title_block_tab.h"
#include "host/file_dialog_ex.h"
#include "settings/config_record.h"
#include "ui/tab_dialog.h"

class CConfigDialog : public CAcUiTabMainDialog {
 public:
  static constexpr int IDD = 211;
  static constexpr int kTabControl = 211;
  static constexpr int kHelpButton = 210;
  static constexpr int kMenuAbout = 32768;
  static constexpr int kMenuImport = 32769;
  static constexpr int kMenuExport = 32770;
  static constexpr int kMenuHelp = 32771;
  static constexpr const char* kConfigFileFilter = "zelvant Konfiguration(*.cfg)|*.cfg|";

  // `configTabIndex` is the caller's remembered tab and must outlive the dialog;
  // `helpFile` is the module's help ("<module folder>zelvant.chm"). The tabs copy their
  // values from the module's ExportSettings here.
  CConfigDialog(CWnd* parent, std::string title, int& configTabIndex, std::string helpFile);
  ~CConfigDialog() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnTabChanged(int index) override;

  // The extended file dialog for the configuration file commands; the caller owns it.
  virtual std::unique_ptr<CFileDialogEx> CreateFileDialog(bool open, const char* filter,
                                                          uint32_t flags);
  void ExportConfiguration();
  void ImportConfiguration();
  // Hides the dialog while the user picks the title block on the command line.
  std::optional<TitleBlockPick> PickTitleBlock();

  const std::string& HelpFile() const { return helpFile_; }
  // The tabs' values as one record, and back into the tabs' fields.
  ConfigRecord RecordFromTabs() const;
  void RecordToTabs(const ConfigRecord& record);

  CPartListTab partListTab;
  CTitleBlockTab titleBlockTab;
  CPartRefTab partRefTab;

 private:
  // Lets the tabs take their entries in order, the title block tab after committing its
  // selections. On a rejected entry that tab is shown and false returned.
  bool TakeTabValues();
  void OnHelp();
  bool ChooseConfigFile(bool save, std::string& path);

  std::string title_;
  int& configTabIndex_;
  std::string helpFile_;
};

namespace zelvant {

// The caption of the dialog when the module opens it.
inline constexpr const char* kConfigDialogTitle = "zelvant Konfiguration";

// Shows the configuration dialog modally over `parent` (the host's drawing view) with the
// title "zelvant Konfiguration"; true when the user confirmed it with OK (the values are then
// stored). The module's resources must be current. The caller sets its configChanged flag
// on true.
bool RunConfigDialog(CWnd* parent, int& configTabIndex, const std::string& helpFile);

}  // namespace zelvant
