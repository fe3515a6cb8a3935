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
#include "main_window.h"
#include "undo_history.h"
#include "os/registry.h"
#include "window_session.h"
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
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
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

std::string UsageLine() {
  return "Aufruf: cadhost [--load MODUL]... [--script JOURNAL] [--headless]"
         " [--config-dir ORDNER] [--registry DATEI] [ZEICHNUNG.dxf]";
}

std::string OptionsHelp() {
  return "Öffnet die Zeichnung (oder eine neue) im Hauptfenster; mit --headless ist die\n"
         "Befehlszeile die Standardein- und -ausgabe.\n"
         "\n"
         "  --load MODUL         lädt ein Modul beim Start (mehrfach möglich)\n"
         "  --script JOURNAL     spielt ein Journal ab und endet dann\n"
         "  --headless           ohne Fenster, für Journale und Skripte\n"
         "  --config-dir ORDNER  Ordner der Dialogdaten\n"
         "  --registry DATEI     die Registrierung, eine .reg-Datei\n"
         "  --help               zeigt diese Hilfe\n"
         "  --version            zeigt die Version\n";
}

std::string VersionText() { return std::string("cadhost ") + CADHOST_VERSION; }

std::string ResolveModulePath(const std::string& module, const std::string& programDir) {
  if (module.find('/') != std::string::npos || programDir.empty()) return module;
  const std::filesystem::path base(programDir);
  for (const auto& candidate : {base / ".." / "lib" / "cadhost" / "modules" / module,
                                base / ".." / "lib" / module}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) {
      return candidate.lexically_normal().string();
    }
  }
  return module;
}

std::string DefaultRegistryFile(const std::string& systemFile, const std::string& programDir) {
  std::error_code error;
  if (std::filesystem::exists(systemFile, error) || programDir.empty()) return systemFile;
  const std::filesystem::path own =
      std::filesystem::path(programDir) / ".." / "share" / "cadhost" / "registry.reg";
  if (std::filesystem::exists(own, error)) return own.lexically_normal().string();
  return systemFile;
}

namespace {

std::string ProgramDir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

void LoadRegistry(const HostOptions& options) {
  HostSettings& settings = HostSettings::Instance();
  settings.registryFile = options.registryFile.empty()
                              ? DefaultRegistryFile(settings.registryFile, ProgramDir())
                              : options.registryFile;
  std::string reason;
  const bool loaded = os::Registry::Machine().LoadFile(settings.registryFile, {}, &reason);
  // The default registry may well be absent; one asked for by name must be there, and one
  // that is there must be readable.
  std::error_code error;
  if (!loaded && (!options.registryFile.empty() ||
                  std::filesystem::exists(settings.registryFile, error))) {
    std::cerr << "cadhost: Registrierung " << settings.registryFile << " " << reason
              << "; die Registrierung bleibt leer\n";
  }
}

void OpenStartDrawing() {
  // A new drawing is named as if it lay in the current folder.
  const std::string name = (std::filesystem::current_path() / "Zeichnung1.dxf").string();
  OpenNewDrawing(name);
}

void LoadModules(const HostOptions& options) {
  const std::string programDir = ProgramDir();
  for (const std::string& given : options.modules) {
    const std::string module = ResolveModulePath(given, programDir);
    std::string reason;
    if (!acrxDynamicLinker()->loadModule(module, reason)) {
      acutPrintf("\nModul %s kann nicht geladen werden: %s.", module.c_str(), reason.c_str());
    }
  }
}

}  // namespace

namespace {

// Sets up the command line's input from standard input or the journal; false (with the
// message printed) when the journal cannot be opened.
bool OpenInput(const HostOptions& options, std::unique_ptr<InputSource>& input) {
  if (options.script.empty()) {
    input = StandardInput();
    return true;
  }
  std::string error;
  input = OpenJournal(options.script, error);
  if (!input) std::cerr << "cadhost: " << error << '\n';
  return input != nullptr;
}

// Whether the session's end leaves the drawings and the undo history to the operating
// system: freeing 100,000 rows' records one by one takes a tenth of a second of a process
// that ends right after. Everything is saved or discarded by then (QUIT saves nothing; the
// modules are unloaded first, so their own data is written). Sanitizer builds always free
// everything, so that their leak check still tells what a session really lost.
bool LeavesMemoryToSystem(const HostOptions& options) {
#if defined(__SANITIZE_ADDRESS__)
  static_cast<void>(options);
  return false;
#else
  return options.endsProcess;
#endif
}

// Opens the drawings, loads the modules and runs commands until the input ends.
bool RunSession(const HostOptions& options) {
  RegisterHostCommands();
  OpenStartDrawing();
  // A start drawing that cannot be read leaves the empty drawing, which must not be saved in
  // its place, and the run has not done what it was asked.
  bool started = true;
  if (!options.drawing.empty() && !OpenDrawingFile(options.drawing)) {
    MarkStandIn(options.drawing);
    std::cerr << "cadhost: Zeichnung " << options.drawing << " kann nicht gelesen werden\n";
    started = false;
  }
  LoadModules(options);
  const bool applied = RunCommandLoop();
  const bool leave = LeavesMemoryToSystem(options);
  if (leave) {
    AbandonUndoHistory();
  } else {
    EndUndoHistory();
  }
  acrxDynamicLinker()->unloadAll();
  if (leave) {
    acDocManagerPtr()->abandonAll();
  } else {
    acDocManagerPtr()->closeAll();
  }
  return applied && started;
}

// The host with its main window; a journal, when given, replays into it.
bool RunWindowed(const HostOptions& options, std::unique_ptr<InputSource> journal) {
  MainWindow window;
  window.SetSettingsFolder(HostSettings::Instance().configDir);
  const WindowSession session(window, std::move(journal));
  window.show();
  return RunSession(options);
}

}  // namespace

int RunHost(const HostOptions& options) {
  HostSettings& settings = HostSettings::Instance();
  // Without a display the host runs as it does headless, on standard input.
  const bool windowed = !options.headless && ui::HasDisplay();
  settings.headless = options.headless;
  if (!options.configDir.empty()) settings.configDir = options.configDir;
  ui::StartHostPlatform(settings.headless, settings.configDir);
  LoadRegistry(options);

  std::unique_ptr<InputSource> input;
  if (!OpenInput(options, input)) return 2;
  if (windowed) {
    // The window is the input; only a journal replays into it.
    if (options.script.empty()) input.reset();
    return RunWindowed(options, std::move(input)) ? 0 : 1;
  }
  CommandLine::Instance().SetInput(std::move(input));
  return RunSession(options) ? 0 : 1;
}

}  // namespace cadhost
