/*
 * Supplies the handlers for loading and unloading modules, loading menu files and listing
 * commands, and registers them on the command stack along with QUIT and the drawing, undo, zoom,
 * layer and plot commands. The handlers that need a name ask for it on the command line, and
 * results and failures are printed there instead of being returned. Menus read by MENULOAD go to a
 * replaceable handler shared through one static. The command list and the list of typable names
 * walk the stack's groups when called, so they reflect what is registered at that moment.
 */
#include "host_commands.h"

#include <algorithm>
#include <string>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/editor.h"
#include "cad/linker.h"
#include "os/text.h"
#include "cad/hostsettings.h"
#include "drawing_commands.h"
#include "host_preferences.h"
#include "layer_commands.h"
#include "plot_commands.h"
#include "undo_history.h"
#include "zoom_commands.h"

namespace cadhost {
namespace {

// Reads a file or module name argument; false when the user cancels or gives nothing.
bool AskName(const char* prompt, std::string& name) {
  char answer[4096];
  // The leading 1 lets the answer contain spaces, so a path such as "My Modules/a.so" arrives
  // whole and only Enter ends it.
  if (acedGetString(1, prompt, answer, sizeof answer) != RTNORM) return false;
  name = answer;
  return !name.empty();
}

void AppLoad() {
  std::string path;
  if (!AskName("\nModuldatei: ", path)) return;
  std::string reason;
  if (acrxDynamicLinker()->loadModule(path, reason)) {
    acutPrintf("\nModul %s geladen.", path.c_str());
  } else {
    acutPrintf("\nModul %s kann nicht geladen werden: %s.", path.c_str(), reason.c_str());
  }
}

void ArxUnload() {
  std::string name;
  if (!AskName("\nName des Moduls: ", name)) return;
  std::string reason;
  if (acrxDynamicLinker()->unloadModule(name, reason)) {
    acutPrintf("\nModul %s entladen.", name.c_str());
  } else {
    acutPrintf("\nModul %s kann nicht entladen werden: %s.", name.c_str(), reason.c_str());
  }
}

// The static inside the function is created on first use, so SetMenuHandler works whatever the
// order of static initialisation. It starts empty.
std::function<void(const std::vector<PullDownMenu>&)>& MenuHandler() {
  static std::function<void(const std::vector<PullDownMenu>&)> handler;
  return handler;
}

// Menu paths come from Windows-style settings: a backslash separates folders.
void MenuLoad() {
  std::string path;
  if (!AskName("\nMenüdatei: ", path)) return;
  std::string local = path;
  // Only this copy, used for opening the file, is converted; the messages below show the path as
  // the user typed it.
  for (char& c : local) {
    if (c == '\\') c = '/';
  }
  MenuFileFailure failure;
  const auto menus = ReadMenuFile(local, failure);
  if (!menus && failure.missing) {
    acutPrintf("\nMenüdatei %s nicht gefunden.", path.c_str());
    return;
  }
  if (!menus) {
    acutPrintf("\nMenüdatei %s kann nicht geladen werden: %s.", path.c_str(), failure.reason.c_str());
    return;
  }
  // Without a handler the file is still read and reported as loaded, as in a run that has no main
  // window.
  if (MenuHandler()) MenuHandler()(*menus);
  acutPrintf("\nMenü %s geladen.", path.c_str());
}

// Every command once, by local name, its global name beside it where that differs.
void ListCommands() {
  std::vector<const AcEdCommand*> all;
  AcEdCommandStack* stack = acedRegCmds();
  for (const std::string& group : stack->groups()) {
    for (const AcEdCommand* command : stack->commands(group)) all.push_back(command);
  }
  // Sorts pointers only; the commands themselves stay in the stack's groups.
  std::sort(all.begin(), all.end(), [](const AcEdCommand* a, const AcEdCommand* b) {
    return os::FoldCase(a->localName) < os::FoldCase(b->localName);
  });
  acutPrintf("\nBefehle:");
  for (const AcEdCommand* command : all) {
    // A command with local name BEFEHLE and global name COMMANDS prints as "BEFEHLE (_COMMANDS)";
    // one whose names differ at most in case prints once.
    if (os::EqualsNoCase(command->localName, command->globalName)) {
      acutPrintf("\n  %s", command->localName.c_str());
    } else {
      acutPrintf("\n  %s (_%s)", command->localName.c_str(), command->globalName.c_str());
    }
  }
  acutPrintf("\n%d Befehle.", static_cast<int>(all.size()));
}

}  // namespace

std::vector<std::string> TypableCommandNames() {
  std::vector<std::string> names;
  AcEdCommandStack* stack = acedRegCmds();
  for (const std::string& group : stack->groups()) {
    for (const AcEdCommand* command : stack->commands(group)) {
      names.push_back(command->localName);
      names.push_back(command->globalName);
      names.push_back("_" + command->globalName);
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return os::FoldCase(a) < os::FoldCase(b);
  });
  // std::unique drops only neighbours, so the sort above must ignore case in the same way. A
  // command named APPLOAD both locally and globally leaves APPLOAD and _APPLOAD.
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) {
                            return os::EqualsNoCase(a, b);
                          }),
              names.end());
  return names;
}

// Replaces any earlier handler. Whatever the new one captures must stay valid until it is
// replaced, because MENULOAD can call it at any later time.
void SetMenuHandler(std::function<void(const std::vector<PullDownMenu>&)> handler) {
  MenuHandler() = std::move(handler);
}

void RegisterHostCommands() {
  AcEdCommandStack* stack = acedRegCmds();
  stack->addHostCommand("APPLOAD", "APPLOAD", AppLoad);
  stack->addHostCommand("ARXUNLOAD", "ARXUNLOAD", ArxUnload);
  stack->addHostCommand("MENULOAD", "MENULOAD", MenuLoad);
  stack->addHostCommand("QUIT", "QUIT", RequestQuit);
  stack->addHostCommand("COMMANDS", "BEFEHLE", ListCommands);
  stack->addHostCommand("?", "?", ListCommands);
  RegisterDrawingCommands();
  // The undo limit is read from the preferences file at this point, so HostSettings must already
  // hold the configDir before the commands are registered.
  RegisterUndoCommands(HostPreferences::Load(HostSettings::Instance().configDir).undoSteps);
  RegisterZoomCommands();
  RegisterLayerCommands();
  RegisterPlotCommands();
}

}  // namespace cadhost
