#pragma once
// The host's own commands: APPLOAD, ARXUNLOAD, MENULOAD, QUIT.

namespace cadhost {

void RegisterHostCommands();

}  // namespace cadhost
