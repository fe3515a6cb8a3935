#pragma once
// What the export wizard's pages share with the module's application object: the target
// file carried over a visit to the configuration dialog, the request for that dialog, the
// flag that the configuration changed, the caption of message boxes, the help file and the
// title block's attributes. The application object owns the wizard and outlives it, so the
// references stay valid for the wizard's whole life.

#include <map>
#include <string>

struct WizardShared {
  std::string& targetFile;
  int& reconfigureRequested;
  const int& configChanged;
  const std::string& appName;
  const std::string& helpFile;
  const std::map<std::string, std::string>& titleAttributes;
};
