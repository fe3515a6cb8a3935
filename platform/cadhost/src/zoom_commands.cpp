/*
 * Runs the view commands and the prompts that the mouse can answer as well as the keyboard. One
 * process-wide target holds the view and two callbacks; it is looked up at each use, and commands
 * end early when it has no view. During a window or point prompt, a drag or click is formatted as
 * text and passed to the answer callback, so mouse and keyboard answers meet in the same parser. A
 * scope object returns the left button to its normal state when the prompt ends.
 */
#include "zoom_commands.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "cad/ads.h"
#include "cad/commands.h"
#include "drawing_view.h"
#include "window_input.h"

namespace cadhost {
namespace {

// Default state is "no view": the pointer is null and both callbacks are empty, so each of them is
// tested before use.
struct Target {
  DrawingView* view = nullptr;
  std::function<void(const std::string&)> answer;
  std::function<void()> refresh;
};

Target& CurrentTarget() {
  static Target target;
  return target;
}

// The view's left drag for as long as a prompt waits; back to none on every path.
class LeftDragScope {
 public:
  LeftDragScope(DrawingView& view, DrawingView::LeftDrag mode) : view_(view) {
    view_.SetLeftDrag(mode);
  }
  // Dropping the two callbacks along with the mode keeps a later drag or click from answering a
  // prompt that is already over.
  ~LeftDragScope() {
    view_.SetLeftDrag(DrawingView::LeftDrag::None);
    view_.onWindow = nullptr;
    view_.onPoint = nullptr;
  }
  LeftDragScope(const LeftDragScope&) = delete;
  LeftDragScope& operator=(const LeftDragScope&) = delete;

 private:
  DrawingView& view_;
};

// Gives the form a user would type, so 12.5 and 3 become "12.5,3" and the prompt's own parsing can
// read it back.
std::string FormatPoint(const ScenePoint& p) {
  char text[96];
  std::snprintf(text, sizeof text, "%.6g,%.6g", p.x, p.y);
  return text;
}

// Callers must return on null; the message has been printed by then.
DrawingView* ViewOrSay(const char* command) {
  DrawingView* view = CommandView();
  if (view == nullptr) acutPrintf("\n%s braucht das Zeichnungsfenster.", command);
  return view;
}

// "2", "2x", "0.5X": a factor above 0.
bool ParseFactor(std::string text, double& factor) {
  // One trailing x is dropped, so "2x" reads as 2, while "x" alone leaves nothing and is refused.
  if (!text.empty() && (text.back() == 'x' || text.back() == 'X')) text.pop_back();
  if (text.empty()) return false;
  char* end = nullptr;
  factor = std::strtod(text.c_str(), &end);
  // The whole text must be used up, which refuses "2abc". strtod also accepts "inf" and "nan" and
  // overflows on "1e999"; isfinite refuses those.
  return end != nullptr && *end == '\0' && std::isfinite(factor) && factor > 0;
}

void ZoomFactorPrompt(DrawingView& view) {
  for (;;) {
    char answer[256] = {};
    if (acedGetString(0, "\nZoomfaktor (über 1 näher, unter 1 weiter) <2>: ", answer,
                      sizeof answer) != RTNORM) {
      return;
    }
    double factor = 2;
    // Enter alone skips ParseFactor, so the default of 2 set above is still in place.
    if (answer[0] == '\0' || ParseFactor(answer, factor)) {
      view.ZoomFactor(factor);
      return;
    }
    acutPrintf("\nDer Zoomfaktor muss eine Zahl über 0 sein.");
  }
}

void Zoom() {
  DrawingView* view = ViewOrSay("ZOOM");
  if (view == nullptr) return;
  // The words after the underscore pair up in order with the German ones before it. The branches
  // below compare with the second set, so both lists must keep the same order.
  acedInitGet(0, "Grenzen Fenster Vorher Faktor _ Extents Window Previous Factor");
  char option[64] = {};
  const int status =
      acedGetKword("\nZoom [Grenzen/Fenster/Vorher/Faktor] <Grenzen>: ", option, sizeof option);
  if (status != RTNORM && status != RTNONE) return;
  // RTNONE is Enter alone and takes the default shown in the prompt; the option buffer is not
  // consulted then.
  const std::string chosen = status == RTNONE ? "Extents" : option;
  if (chosen == "Extents") {
    view->ZoomExtentsStep();
  } else if (chosen == "Window") {
    SceneBox area;
    if (AskWindow("\nFenster angeben (X1,Y1 X2,Y2) oder in der Zeichnung aufziehen: ", area)) {
      view->ZoomWindow(area);
    }
  } else if (chosen == "Previous") {
    if (!view->ZoomPrevious()) acutPrintf("\nKeine vorherige Ansicht.");
  } else if (chosen == "Factor") {
    ZoomFactorPrompt(*view);
  }
}

// Pans by typed displacements in drawing units, or by dragging with the left button,
// until Enter or Escape.
void Pan() {
  DrawingView* view = ViewOrSay("PAN");
  if (view == nullptr) return;
  const LeftDragScope drag(*view, DrawingView::LeftDrag::Pan);
  for (;;) {
    char answer[256] = {};
    if (acedGetString(
            0, "\nIn der Zeichnung ziehen oder Verschiebung DX,DY eingeben, Eingabe beendet: ",
            answer, sizeof answer) != RTNORM ||
        answer[0] == '\0') {
      return;
    }
    double dx = 0, dy = 0;
    if (!ParseDrawingPoint(answer, dx, dy)) {
      acutPrintf("\n\"%s\" ist keine Verschiebung DX,DY.", answer);
      continue;
    }
    // The typed displacement is in drawing units and is multiplied by the view's scale, with the
    // sign of y turned. At scale 2, "10,5" becomes a step of 20,-10.
    view->PanStep({dx * view->scale(), -dy * view->scale()});
  }
}

}  // namespace

void SetCommandView(DrawingView* view, std::function<void(const std::string& line)> answer,
                    std::function<void()> refresh) {
  // Replaces all three together, so no callback of an earlier window stays beside a new view. The
  // view is not owned.
  CurrentTarget() = Target{view, std::move(answer), std::move(refresh)};
}

DrawingView* CommandView() { return CurrentTarget().view; }

void RefreshCommandView() {
  if (CurrentTarget().refresh) CurrentTarget().refresh();
}

bool ParseWindow(const std::string& text, SceneBox& area) {
  const size_t comma = text.find(',');
  // The search for the separator starts at the first comma, so a blank before it does not split
  // the corners. In "0,0 ; 10,5" the comma is at 1, the split at 3 and the second corner starts at
  // 6, past the whole run of separators.
  const size_t split =
      comma == std::string::npos ? std::string::npos : text.find_first_of(" ;", comma);
  if (split == std::string::npos) return false;
  const size_t second = text.find_first_not_of(" ;", split);
  if (second == std::string::npos) return false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!ParseDrawingPoint(text.substr(0, split), x1, y1) ||
      !ParseDrawingPoint(text.substr(second), x2, y2)) {
    return false;
  }
  // A window without width or height is refused here, before area is touched; on false the
  // caller's box keeps its old contents.
  if (x1 == x2 || y1 == y2) return false;
  area = SceneBox{};
  // Adding both corners to an empty box lets them be given in either order.
  area.Add(ScenePoint{x1, y1});
  area.Add(ScenePoint{x2, y2});
  return true;
}

bool AskWindow(const char* prompt, SceneBox& area) {
  Target& target = CurrentTarget();
  // Stays empty without a view, and the prompt then takes typed answers only. Otherwise it lasts
  // until the function returns, across repeated questions.
  std::optional<LeftDragScope> drag;
  if (target.view != nullptr) {
    drag.emplace(*target.view, DrawingView::LeftDrag::Window);
    // The lambda keeps its own copy, so it does not depend on the target staying unchanged while
    // the prompt waits.
    auto answer = target.answer;
    target.view->onWindow = [answer](const SceneBox& dragged) {
      if (answer) {
        answer(FormatPoint({dragged.minX, dragged.minY}) + " " +
               FormatPoint({dragged.maxX, dragged.maxY}));
      }
    };
  }
  for (;;) {
    char answer[512] = {};
    // The 1 lets the answer contain blanks, which is needed because a blank may separate the
    // corners. Enter alone counts as a cancel.
    if (acedGetString(1, prompt, answer, sizeof answer) != RTNORM || answer[0] == '\0')
      return false;
    if (ParseWindow(answer, area)) return true;
    acutPrintf("\n\"%s\" ist kein Fenster X1,Y1 X2,Y2.", answer);
  }
}

bool AskPoint(const char* prompt, ScenePoint& point) {
  Target& target = CurrentTarget();
  std::optional<LeftDragScope> click;
  if (target.view != nullptr) {
    click.emplace(*target.view, DrawingView::LeftDrag::Point);
    auto answer = target.answer;
    target.view->onPoint = [answer](ScenePoint at) {
      if (answer) answer(FormatPoint(at));
    };
  }
  for (;;) {
    char answer[256] = {};
    // With 0 a blank ends the input, which suits a single x,y without blanks.
    if (acedGetString(0, prompt, answer, sizeof answer) != RTNORM || answer[0] == '\0') return false;
    if (ParseDrawingPoint(answer, point.x, point.y)) return true;
    acutPrintf("\nPunkt ungültig: erwartet wird x,y (mit Dezimalpunkt).");
  }
}

void RegisterZoomCommands() {
  AcEdCommandStack* stack = acedRegCmds();
  stack->addHostCommand("ZOOM", "ZOOM", Zoom);
  stack->addHostCommand("Z", "Z", Zoom);
  stack->addHostCommand("PAN", "PAN", Pan);
}

}  // namespace cadhost
