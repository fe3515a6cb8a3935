#pragma once
// The host's undo history: the steps of the commands that changed the current drawing
// (cad/undo.h records them at the database; every command, a module's too, is one step),
// kept in a QUndoStack, and the commands U (ZURÜCK) and REDO, which work headless and in
// journals as well. Opening a drawing starts a new history; saving marks the state saved,
// so that undoing back to it leaves the drawing without unsaved changes.

#include <string>

class QUndoStack;

namespace cadhost {

// Registers U/ZURÜCK and REDO and starts taking the steps of the command line's commands,
// keeping at most `steps` of them (the host setting UndoSteps).
void RegisterUndoCommands(int steps);
// Drops every step and stops taking them (the end of the session).
void EndUndoHistory();
// Stops taking steps like EndUndoHistory, for a process that ends right after: the steps are
// not destroyed; the operating system takes their memory back at once.
void AbandonUndoHistory();

// The history of the current drawing (for the window's menu), or nullptr before
// RegisterUndoCommands.
QUndoStack* UndoStackOfHost();

}  // namespace cadhost
