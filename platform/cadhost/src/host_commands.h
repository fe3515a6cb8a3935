#pragma once
// The host's own commands: APPLOAD, ARXUNLOAD, MENULOAD, QUIT, BEFEHLE (and ?), which lists
// every command, and those of the drawing, undo and zoom.

#include <functional>
#include <string>
#include <vector>

#include "menu_file.h"

namespace cadhost {

void RegisterHostCommands();

// Every name a command can be typed by: local and global names, the global ones also with
// the leading underscore; sorted without regard to case, each once.
std::vector<std::string> TypableCommandNames();

// Receives the pull-down menus of each menu file MENULOAD reads (the main window adds them
// to its menu bar); empty: the menus are read and reported only.
void SetMenuHandler(std::function<void(const std::vector<PullDownMenu>&)> handler);

}  // namespace cadhost
