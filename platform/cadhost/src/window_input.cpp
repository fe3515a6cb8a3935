/*
 * Feeds the command line with events from the window or from a journal. Next() hands out queued
 * events first, then reports the end if the window was closed, then reads the journal, and only
 * without one waits for the user. Journal actions meant for the drawing view become mouse events
 * sent to it, and whatever they queue is returned before the next journal line is read.
 */
#include "window_input.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <cstdlib>
#include <sstream>

#include "drawing_view.h"
#include "main_window.h"
#include "ui/journal.h"

namespace cadhost {

// The comma separates the coordinates and cannot be a decimal comma: " 10 , 2.5" gives 10 and 2.5,
// while "1,5,3" fails. `x` may already be set when `y` turns out bad.
bool ParseDrawingPoint(const std::string& text, double& x, double& y) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  auto number = [](const std::string& part, double& value) {
    const size_t start = part.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    const char* begin = part.c_str() + start;
    char* end = nullptr;
    value = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0' && std::isfinite(value);
  };
  return number(text.substr(0, comma), x) && number(text.substr(comma + 1), y);
}

namespace {

// `buttons` is what is held after the event, `button` what caused it. Hence a press names its
// button in both, a move has no cause, and a release no longer holds it.
void SendMouse(QWidget* view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(view, &event);
}

}  // namespace

WindowInput::WindowInput(MainWindow& window, std::unique_ptr<InputSource> journal)
    : window_(window), journal_(std::move(journal)) {}

void WindowInput::Push(InputEvent event) {
  queue_.push_back(std::move(event));
}

// Only sets a flag; a waiting Next() sees it after the current round of events, and events already
// queued are still handed out first.
void WindowInput::Close() { closed_ = true; }

InputEvent WindowInput::Next() {
  window_.BeforeInput();
  for (;;) {
    if (!queue_.empty()) {
      InputEvent event = std::move(queue_.front());
      queue_.pop_front();
      return event;
    }
    if (closed_) return InputEvent{};
    if (journal_) {
      // Paint what the last line changed before the next one is read.
      if (!waiting_) {
        waiting_ = true;
        // User input stays out, so that stray typing or clicks do not mix with the replay.
        // waiting_ keeps a nested Next() from processing events again.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        waiting_ = false;
      }
      InputEvent event = journal_->Next();
      // An applied view action is not passed on; the loop starts over and first looks for events
      // it queued.
      if (event.kind == InputEvent::Action && ApplyViewAction(event)) continue;
      return event;
    }
    // Wait for the window: typing, a pick, a menu, or closing it.
    waiting_ = true;
    // Painting and timers wake the wait as well, so both conditions are tested again after each
    // round.
    while (queue_.empty() && !closed_) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    waiting_ = false;
  }
}

// True means the action was dealt with, even if it failed and was reported; false leaves the event
// to the caller of Next().
bool WindowInput::ApplyViewAction(const InputEvent& event) {
  // With a dialog open, actions are the dialog's; the framework applies them.
  if (ui::ActiveWindow() != nullptr) return false;
  std::istringstream words(event.text);
  std::string verb;
  words >> verb;
  std::string rest;
  std::getline(words, rest);
  // Only the blank after the verb goes, so file names may contain blanks.
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  DrawingView& view = *window_.view();
  auto pixelOf = [&](const std::string& text, QPointF& pixel) {
    double x = 0, y = 0;
    if (!ParseDrawingPoint(text, x, y)) {
      CommandLine::Instance().Fail(event, "\"" + text + "\" ist kein Punkt X,Y");
      return false;
    }
    pixel = view.ToPixel({x, y});
    if (!view.rect().contains(pixel.toPoint())) {
      CommandLine::Instance().Fail(event, "Der Punkt " + text + " liegt außerhalb der Ansicht");
      return false;
    }
    return true;
  };
  if (verb == "shot") {
    std::string reason;
    if (!ui::SaveWindowPicture(&window_, rest, reason)) CommandLine::Instance().Fail(event, reason);
    return true;
  }
  if (verb == "click-at") {
    QPointF at;
    if (!pixelOf(rest, at)) return true;
    SendMouse(&view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(&view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    return true;
  }
  if (verb == "drag-at" || verb == "rdrag-at") {
    const Qt::MouseButton button = verb == "drag-at" ? Qt::LeftButton : Qt::RightButton;
    // Searching from the first comma splits "1,2 3,4" into "1,2" and "3,4". Without a comma the
    // search finds nothing, and the message below follows.
    const size_t blank = rest.find(' ', rest.find(','));
    QPointF from, to;
    if (blank == std::string::npos) {
      CommandLine::Instance().Fail(event, "\"@" + verb + "\" braucht zwei Punkte X1,Y1 X2,Y2");
      return true;
    }
    // Both points are checked before the press, so a bad second point cannot leave the view with a
    // button held down.
    if (!pixelOf(rest.substr(0, blank), from) || !pixelOf(rest.substr(blank + 1), to)) return true;
    SendMouse(&view, QEvent::MouseButtonPress, from, button, button);
    SendMouse(&view, QEvent::MouseMove, (from + to) / 2, button, Qt::NoButton);
    SendMouse(&view, QEvent::MouseMove, to, button, Qt::NoButton);
    SendMouse(&view, QEvent::MouseButtonRelease, to, Qt::NoButton, button);
    return true;
  }
  return false;
}

}  // namespace cadhost
