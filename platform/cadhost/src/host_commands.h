#pragma once
// The host's own commands: APPLOAD, ARXUNLOAD, MENULOAD, QUIT.

#include <functional>
#include <vector>

#include "menu_file.h"

namespace cadhost {

void RegisterHostCommands();

// Receives the pull-down menus of each menu file MENULOAD reads (the main window adds them
// to its menu bar); empty: the menus are read and reported only.
void SetMenuHandler(std::function<void(const std::vector<PullDownMenu>&)> handler);

}  // namespace cadhost
