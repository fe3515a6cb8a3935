#pragma once
// The host's file navigation dialog.

#include <string>

// Shows acedGetFileNavDialog with the flags 2 (a dialog name is given), plus 1 for saving,
// plus 4 for any extension, plus 16 when the default names a folder. On the host's normal
// result `path` receives the chosen path and 0 is returned; otherwise 3, and `path` stays.
int ShowFileNavDialog(bool save, const std::string& title, const std::string& defaultName,
                      const std::string& extension, const std::string& dialogName,
                      std::string& path, bool defaultIsFolder, bool anyExtension);
