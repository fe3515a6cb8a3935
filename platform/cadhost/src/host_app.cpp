#include "host_app.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cad/ads.h"
#include "cad/documents.h"
#include "cad/editor.h"
#include "cad/hostsettings.h"
#include "cad/linker.h"
#include "drawing_commands.h"
#include "host_commands.h"
#include "os/registry.h"
#include "ui/host_platform.h"

namespace cadhost {

bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& target) {
      if (i + 1 >= args.size()) {
        error = "Option " + arg + " braucht einen Wert";
        return false;
      }
      target = args[++i];
      return true;
    };
    if (arg == "--load") {
      std::string module;
      if (!value(module)) return false;
      options.modules.push_back(module);
    } else if (arg == "--script") {
      if (!value(options.script)) return false;
    } else if (arg == "--config-dir") {
      if (!value(options.configDir)) return false;
    } else if (arg == "--registry") {
      if (!value(options.registryFile)) return false;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unbekannte Option " + arg;
      return false;
    } else if (options.drawing.empty()) {
      options.drawing = arg;
    } else {
      error = "nur eine Zeichnung kann angegeben werden";
      return false;
    }
  }
  return true;
}

namespace {

void LoadRegistry(const HostOptions& options) {
  HostSettings& settings = HostSettings::Instance();
  if (!options.registryFile.empty()) settings.registryFile = options.registryFile;
  const bool loaded = os::Registry::Machine().LoadFile(settings.registryFile);
  // The default registry may well be absent; one asked for by name must be there.
  if (!loaded && !options.registryFile.empty()) {
    std::cerr << "cadhost: Registrierung " << settings.registryFile
              << " kann nicht gelesen werden\n";
  }
}

void OpenStartDrawing() {
  // A new drawing is named as if it lay in the current folder.
  const std::string name = (std::filesystem::current_path() / "Zeichnung1.dxf").string();
  OpenNewDrawing(name);
}

void LoadModules(const HostOptions& options) {
  for (const std::string& module : options.modules) {
    std::string reason;
    if (!acrxDynamicLinker()->loadModule(module, reason)) {
      acutPrintf("\nModul %s kann nicht geladen werden: %s.", module.c_str(), reason.c_str());
    }
  }
}

}  // namespace

int RunHost(const HostOptions& options) {
  HostSettings& settings = HostSettings::Instance();
  settings.headless = options.headless;
  if (!options.configDir.empty()) settings.configDir = options.configDir;
  ui::StartHostPlatform(settings.headless, settings.configDir);
  LoadRegistry(options);

  CommandLine& commandLine = CommandLine::Instance();
  if (options.script.empty()) {
    commandLine.SetInput(StandardInput());
  } else {
    std::string error;
    auto journal = OpenJournal(options.script, error);
    if (!journal) {
      std::cerr << "cadhost: " << error << '\n';
      return 2;
    }
    commandLine.SetInput(std::move(journal));
  }

  RegisterHostCommands();
  OpenStartDrawing();
  if (!options.drawing.empty()) OpenDrawingFile(options.drawing);
  LoadModules(options);
  const bool applied = RunCommandLoop();

  acrxDynamicLinker()->unloadAll();
  acDocManagerPtr()->closeAll();
  return applied ? 0 : 1;
}

}  // namespace cadhost
