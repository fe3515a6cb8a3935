#pragma once
// Plugs a main window into the host for as long as the session object lives: the window
// becomes the command line's input (a journal, when given, replays into it) and shows its
// output, it parents every dialog, shows the picks of selection prompts, and receives the
// menus MENULOAD reads. At the end everything is unplugged again.

#include <memory>

#include "cad/hostui.h"

namespace cadhost {

class MainWindow;
class WindowInput;

class WindowSession {
 public:
  WindowSession(MainWindow& window, std::unique_ptr<InputSource> journal);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  WindowInput& input() const { return *input_; }

 private:
  MainWindow& window_;
  WindowInput* input_;  // owned by the command line while the session lives
};

}  // namespace cadhost
