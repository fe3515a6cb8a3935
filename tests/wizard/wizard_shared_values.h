#pragma once
// What the application object shares with the export wizard in a test, with the built help
// beside the module.

#include <map>
#include <string>

#include "ui_test_support.h"
#include "wizard/wizz_prop.h"

namespace wizardtest {

struct Shared {
  std::string targetFile;
  int reconfigureRequested = 0;
  int configChanged = 0;
  std::string appName = "zelvant";
  std::string helpFile = uitest::BinaryDir() + "/lib/zelvant.chm";
  std::map<std::string, std::string> titleAttributes;
  WizardShared Links() {
    return {targetFile, reconfigureRequested, configChanged, appName, helpFile, titleAttributes};
  }
};

}  // namespace wizardtest
