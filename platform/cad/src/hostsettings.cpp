/*
 * Supplies the process-wide host settings, built on first use with a configuration directory taken
 * from the environment.
 */
#include "cad/hostsettings.h"

#include <cstdlib>

namespace cadhost {

HostSettings& HostSettings::Instance() {
  static HostSettings settings{DefaultConfigDir(), "/etc/cadhost/registry.reg", false};
  return settings;
}

std::string HostSettings::DefaultConfigDir() {
  // An empty variable counts as unset. With XDG_CONFIG_HOME=/x the result is /x/cadhost.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::string(xdg) + "/cadhost";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home) + "/.config/cadhost";
  }
  // This fallback is relative to the working directory.
  return ".cadhost";
}

}  // namespace cadhost
