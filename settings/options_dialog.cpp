/*
 * Fills the shared settings from the store while the dialog initialises, and passes store access
 * on to the framework's dialog class.
 */
#include "settings/options_dialog.h"

#include "settings/export_settings.h"

COptionsDialog::COptionsDialog(CWnd* parent) : CAcUiDialog(IDD, parent) {}

bool COptionsDialog::CreateCarrier() { return Create(IDD, nullptr); }

bool COptionsDialog::OnInitDialog() {
  // The name selects the store section, so it must be set before the load below.
  SetDialogName(kSettingsSection);
  CAcUiDialog::OnInitDialog();
  GetExportSettings().LoadFromStore(*this);
  return true;
}

bool COptionsDialog::GetDialogData(const std::string& name, std::string& text) {
  // The qualified name matters: an unqualified call would reach this override again and never end.
  return CAcUiDialog::GetDialogData(name, text);
}

bool COptionsDialog::GetDialogData(const std::string& name, uint32_t& number) {
  return CAcUiDialog::GetDialogData(name, number);
}

bool COptionsDialog::SetDialogData(const std::string& name, const std::string& text) {
  return CAcUiDialog::SetDialogData(name, text);
}

bool COptionsDialog::SetDialogData(const std::string& name, uint32_t number) {
  return CAcUiDialog::SetDialogData(name, number);
}
