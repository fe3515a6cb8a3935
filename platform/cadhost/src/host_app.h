#pragma once
// The cadhost program: options, start, command loop, end.

#include <string>
#include <vector>

namespace cadhost {

struct HostOptions {
  std::vector<std::string> modules;  // --load, in order
  std::string script;                // --script
  bool headless = false;             // --headless
  std::string configDir;             // --config-dir
  std::string registryFile;          // --registry
  std::string drawing;               // the drawing to open
};

// Parses the command line; false with `error` for an unknown option or a missing value.
bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error);

// Runs the host; returns the process exit status (0 when every journal line applied).
int RunHost(const HostOptions& options);

}  // namespace cadhost
