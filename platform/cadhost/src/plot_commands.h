#pragma once
// PLOT writes the drawing (its extents or a window) to a PDF page, PNGOUT the drawing view
// to a PNG picture. Both ask their settings on the command line, each with a default that
// Enter takes, so that journals plot headless as well; in the main window, Datei ->
// Drucken… asks them in a dialog and runs PLOT with the answers.

#include <string>

class QWidget;

namespace cadhost {

void RegisterPlotCommands();

// The plot dialog of Datei -> Drucken…: the PLOT macro of the user's choice (empty when
// cancelled) for the drawing `drawingPath`.
std::string AskPlotMacro(QWidget* parent, const std::string& drawingPath);

// The drawing's path with the extension `extension` (".pdf"), or "Zeichnung1.pdf" without one.
std::string BesideDrawing(const std::string& drawingPath, const std::string& extension);

}  // namespace cadhost
