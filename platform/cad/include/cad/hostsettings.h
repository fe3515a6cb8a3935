#pragma once
// Settings of the running host that its libraries need (given by cadhost's options).

#include <string>

#include "cad/rx.h"

namespace cadhost {

struct CAD_API HostSettings {
  std::string configDir;     // where the dialog data store lives
  std::string registryFile;  // the machine registry (.reg)
  bool headless = false;     // no main window; Qt's offscreen platform

  static HostSettings& Instance();
  // $XDG_CONFIG_HOME/cadhost, else $HOME/.config/cadhost, else ./.cadhost.
  static std::string DefaultConfigDir();
};

}  // namespace cadhost
