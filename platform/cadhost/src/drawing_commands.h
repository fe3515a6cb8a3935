#pragma once
// The host's drawing commands: OPEN, RECOVER, SAVE, SAVEAS and BOM.

#include <functional>
#include <string>

class AcDbDatabase;
namespace dxf {
class Drawing;
}

namespace cadhost {

void RegisterDrawingCommands();

// Opens a DXF drawing as the current document. A file that cannot be read gets the message
// "Zeichnung ... kann nicht gelesen werden: Zeile ...: ..." and the host keeps the drawing
// it had. A damaged drawing is opened by repairing what it can, and the repairs are listed
// on the command line; `recover` (RECOVER) also cuts a damaged end of the file, and says
// so when a drawing needed no repair. True when the drawing was opened.
bool OpenDrawingFile(const std::string& path, bool recover = false);

// The file an open drawing was read from; null for a database the host did not open.
const dxf::Drawing* DrawingSourceOf(const AcDbDatabase* database);

// True when the drawing changed since it was opened or last saved.
bool HasUnsavedChanges(const AcDbDatabase* database);
// The drawing is back in the state it was saved in (undo): no unsaved changes.
void MarkUnchanged(const AcDbDatabase* database);

// Told of every drawing file opened or saved (the window's recent files); may be empty.
void SetDrawingFileListener(std::function<void(const std::string& path)> listener);

// Adds a new, empty drawing named `path` (not written yet) as the current document.
void OpenNewDrawing(const std::string& path);

// The current document stands in for `unreadPath`, a drawing that could not be read: SAVE
// and SAVEAS refuse to write it ("Zeichnung ... wird nicht gespeichert: ..."), so that an
// empty drawing the user did not ask for never becomes a file.
void MarkStandIn(const std::string& unreadPath);

}  // namespace cadhost
