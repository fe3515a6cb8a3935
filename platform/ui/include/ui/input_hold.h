#pragma once
// Keeps the user's hands off a window while the program works in it without returning to the
// event loop (a blocking run that only repaints what it shows). For the lifetime of a
// UserInputHold, mouse, wheel, key, touch and tablet input and the window system's close
// request addressed to the window or any control on it are discarded; input that was queued
// for it meanwhile is discarded as well when the hold ends, so that nothing the user did
// during the run acts on the window afterwards. The program's own calls (and journals, which
// act through them) are not affected, nor are other windows such as a message box the run
// opens.

#include <memory>

class CWnd;

namespace ui {

class UserInputHold {
 public:
  // Holds input off `window`; nullptr or a window without its widget holds nothing.
  explicit UserInputHold(CWnd* window);
  ~UserInputHold();
  UserInputHold(const UserInputHold&) = delete;
  UserInputHold& operator=(const UserInputHold&) = delete;

 private:
  class Filter;
  Filter* filter_ = nullptr;  // owned by the Qt object tree; ends itself after the hold
};

}  // namespace ui
