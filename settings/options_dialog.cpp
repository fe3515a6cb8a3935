#include "settings/options_dialog.h"

namespace {
COptionsDialog::SettingsLoader& defaultLoader() {
  static COptionsDialog::SettingsLoader loader;
  return loader;
}
}  // namespace

COptionsDialog::COptionsDialog(SettingsLoader loadSettings, CWnd* parent)
    : CAcUiDialog(IDD, parent), loadSettings_(std::move(loadSettings)) {}

bool COptionsDialog::CreateCarrier() { return Create(IDD, nullptr); }

bool COptionsDialog::OnInitDialog() {
  SetDialogName(kSectionName);
  CAcUiDialog::OnInitDialog();
  if (loadSettings_) loadSettings_(*this);
  return true;
}

void COptionsDialog::SetDefaultLoader(SettingsLoader loader) { defaultLoader() = std::move(loader); }

COptionsDialog::SettingsLoader COptionsDialog::DefaultLoader() { return defaultLoader(); }
