#pragma once
// The host's drawing commands: OPEN, SAVE, SAVEAS and BOM.

#include <string>

namespace cadhost {

void RegisterDrawingCommands();

// Opens a DXF drawing as the current document. A file that cannot be read gets the message
// "Zeichnung ... kann nicht gelesen werden: Zeile ...: ..." and the host keeps the drawing
// it had. True when the drawing was opened.
bool OpenDrawingFile(const std::string& path);

// Adds a new, empty drawing named `path` (not written yet) as the current document.
void OpenNewDrawing(const std::string& path);

}  // namespace cadhost
