#pragma once
// COptionsDialog: the settings carrier. A dialog of the host's framework from template 225
// ("zelvant Optionen"), created modeless and never shown. Its initialisation takes
// "wk_zelvant" as its dialog name and loads the settings from that store section; while it
// exists the export command reads and writes the wizard's two options through it.

#include <functional>

#include "ui/dialog.h"

class COptionsDialog : public CAcUiDialog {
 public:
  static constexpr int IDD = 225;
  static constexpr const char* kSectionName = "wk_zelvant";
  // Loads the settings from the store section the carrier names (LoadFromStore).
  using SettingsLoader = std::function<void(CAcUiDialog& section)>;

  explicit COptionsDialog(SettingsLoader loadSettings = DefaultLoader(), CWnd* parent = nullptr);

  // Makes the window (modeless, hidden); false when the template cannot be found.
  bool CreateCarrier();
  // Dialog name, the framework's initialisation, then the settings loader; always true.
  bool OnInitDialog() override;

  // The loader used when none is given: the settings subsystem installs LoadFromStore here.
  static void SetDefaultLoader(SettingsLoader loader);
  static SettingsLoader DefaultLoader();

 private:
  SettingsLoader loadSettings_;
};
