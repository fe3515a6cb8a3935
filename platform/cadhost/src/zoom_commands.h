#pragma once
// The view commands of the host: ZOOM (alias Z) with the options Grenzen, Fenster, Vorher
// and Faktor, and PAN. They act on the main window's drawing view; without one (headless)
// they say so and change nothing. Beside them the prompts that a window dragged or a point
// clicked in the view can answer, for any command.

#include <functional>
#include <string>

#include "drawing_scene.h"

namespace cadhost {

class DrawingView;

void RegisterZoomCommands();

// The view the commands act on, how a window dragged in it answers a prompt (as if
// typed), and how it shows the drawing's changes at once (while a dialog is open). The
// window session sets them and clears them at its end.
void SetCommandView(DrawingView* view, std::function<void(const std::string& line)> answer,
                    std::function<void()> refresh);
DrawingView* CommandView();
void RefreshCommandView();

// Asks for a window: two corners "X1,Y1 X2,Y2" typed, or a window dragged in the view.
// False when the user cancels; a bad answer is reported and asked again.
bool AskWindow(const char* prompt, SceneBox& area);

// Asks for a point: "X,Y" typed, or a click in the view. False when the user cancels or
// answers with Enter alone; a bad answer is reported and asked again.
bool AskPoint(const char* prompt, ScenePoint& point);

// Parses "X1,Y1 X2,Y2" (a blank or ';' between the corners); false for anything else or
// a window without area.
bool ParseWindow(const std::string& text, SceneBox& area);

}  // namespace cadhost
