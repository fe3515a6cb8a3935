#pragma once
// COptionsDialog: the settings carrier. A dialog of the host's framework from template 225
// ("zelvant Optionen"), created modeless and never shown. Its initialisation takes
// "wk_zelvant" as its dialog name, runs the framework's initialisation and loads the
// module's ExportSettings from that store section; while it exists the export command reads
// and writes the wizard's two options through it (it is that section of the store).

#include "settings/dialog_data_section.h"
#include "ui/dialog.h"

class COptionsDialog : public CAcUiDialog, public CDialogDataSection {
 public:
  static constexpr int IDD = 225;

  explicit COptionsDialog(CWnd* parent = nullptr);

  // Makes the window (modeless, hidden) without a parent; false when the template cannot be
  // found.
  bool CreateCarrier();
  // Dialog name, the framework's initialisation, then LoadFromStore; always true.
  bool OnInitDialog() override;

  // The store section named by the dialog name.
  bool GetDialogData(const std::string& name, std::string& text) override;
  bool GetDialogData(const std::string& name, uint32_t& number) override;
  bool SetDialogData(const std::string& name, const std::string& text) override;
  bool SetDialogData(const std::string& name, uint32_t number) override;
};
