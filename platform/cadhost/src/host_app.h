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
  bool help = false;                 // --help
  bool version = false;              // --version
  // The process ends as soon as RunHost returns (the program's main, not a test): the
  // drawings and the undo history are then left to the operating system instead of being
  // freed object by object.
  bool endsProcess = false;
};

// The usage line, and the list of options that --help prints after it.
std::string UsageLine();
std::string OptionsHelp();
// "cadhost VERSION".
std::string VersionText();

// Where a module named without a folder ("zelvant.so") is looked for: the modules folder of
// the installed host (PREFIX/lib/cadhost/modules), then the library folder beside the
// program (PREFIX/lib, as in the build tree); a name with a folder is taken as given.
std::string ResolveModulePath(const std::string& module, const std::string& programDir);

// The registry read when none is given by --registry: the machine's (`systemFile`, normally
// /etc/cadhost/registry.reg) when it exists, otherwise PREFIX/share/cadhost/registry.reg
// beside the program (the build tree and an install each carry one), otherwise `systemFile`
// again, whose absence then means an empty registry.
std::string DefaultRegistryFile(const std::string& systemFile, const std::string& programDir);

// Parses the command line; false with `error` for an unknown option or a missing value.
bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error);

// Runs the host; returns the process exit status (0 when every journal line applied).
int RunHost(const HostOptions& options);

}  // namespace cadhost
