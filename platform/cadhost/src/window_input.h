#pragma once
// The host's input while it has a main window. Typed lines, Escape and picks in the
// drawing view are queued by the window; Next() keeps the window responsive until one
// arrives. With a journal, its lines are replayed instead, and the view's own actions are
// applied here, as a person's mouse would: "@click-at X,Y" clicks at a drawing point,
// "@drag-at X1,Y1 X2,Y2" drags a window from one to the other with the left button
// ("@rdrag-at" with the right one, which zooms to it), and "@shot FILE.png" with no
// dialog open saves a picture of the main window.

#include <deque>
#include <memory>
#include <string>

#include "cad/hostui.h"

namespace cadhost {

class MainWindow;

class WindowInput : public InputSource {
 public:
  // `journal` may be null: then the window is the input.
  WindowInput(MainWindow& window, std::unique_ptr<InputSource> journal);

  InputEvent Next() override;
  bool IsJournal() const override { return journal_ != nullptr; }

  // Queues an event from the window (typed line, Escape, a pick as "pick HANDLE...").
  void Push(InputEvent event);
  // The window was closed: the input ends.
  void Close();

 private:
  // Applies a view action of the journal; false when `event` is not one. A failed action
  // is reported through CommandLine::Fail.
  bool ApplyViewAction(const InputEvent& event);

  MainWindow& window_;
  std::unique_ptr<InputSource> journal_;
  std::deque<InputEvent> queue_;
  bool closed_ = false;
  bool waiting_ = false;
};

// Parses "X,Y" (blanks allowed around the numbers); false for anything else.
bool ParseDrawingPoint(const std::string& text, double& x, double& y);

}  // namespace cadhost
