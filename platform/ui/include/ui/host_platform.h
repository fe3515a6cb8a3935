#pragma once
// The dialog framework inside the CAD host: starting it in cadhost and plugging it into the
// host's command line (journal actions, file navigation dialog, help).

#include <string>

namespace ui {

// Makes the QApplication (Qt's offscreen platform when `headless`), points the dialog data
// store at `configDir` and installs the host hooks. Call once, before modules are loaded.
void StartHostPlatform(bool headless, const std::string& configDir);

// True when windows can be shown: a display is set (X11 or Wayland) or the user chose a
// Qt platform himself (QT_QPA_PLATFORM, offscreen included).
bool HasDisplay();

// Installs the framework's hooks into the host (cadhost::uiHooks) and makes modal windows
// pull their input from the host's command line when it replays a journal (or reads
// standard input headless). Done by StartHostPlatform; tests that run the host's command
// line in process call it themselves.
void InstallHostHooks(bool pumpStandardInput = false);

}  // namespace ui
