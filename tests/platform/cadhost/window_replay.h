#pragma once
// The main window as its tests start it and replay journals into it.

#include <string>
#include <utility>
#include <vector>

#include "cad/documents.h"
#include "cad/editor.h"
#include "cad/hostui.h"
#include "drawing_commands.h"
#include "main_window.h"
#include "window_session.h"

namespace hosttest {

// Shows `window` at 900 by 700 pixels with an empty command transcript.
inline void ShowAtTestSize(cadhost::MainWindow& window) {
  window.resize(900, 700);
  window.show();
  cadhost::CommandLine::Instance().ClearTranscript();
}

// Replays `lines` into `window` with the drawing `drawingPath` open (over a new drawing when
// none is open yet); true when every line applied.
inline bool ReplayWithDrawing(cadhost::MainWindow& window, const std::string& drawingPath,
                              std::vector<std::string> lines) {
  const cadhost::WindowSession session(window, cadhost::ScriptedInput(std::move(lines)));
  if (acDocManagerPtr()->curDocument() == nullptr) cadhost::OpenNewDrawing("Zeichnung1.dxf");
  cadhost::OpenDrawingFile(drawingPath);
  return cadhost::RunCommandLoop();
}

}  // namespace hosttest
