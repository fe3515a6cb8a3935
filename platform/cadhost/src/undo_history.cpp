#include "undo_history.h"

#include <QUndoStack>
#include <memory>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/documents.h"
#include "cad/undo.h"
#include "drawing_commands.h"

namespace cadhost {
namespace {

// One command's step. The stack calls redo() when the step is pushed; the command has
// already changed the drawing then, so the first call does nothing.
class DrawingStep : public QUndoCommand {
 public:
  DrawingStep(std::unique_ptr<UndoStep> step, const std::string& command)
      : QUndoCommand(QString::fromStdString(command)), step_(std::move(step)) {}
  void undo() override { Exchange(); }
  void redo() override {
    if (pushed_) Exchange();
    pushed_ = true;
  }

 private:
  void Exchange() {
    if (step_->Exchange() != Acad::eOk) {
      acutPrintf("\nDie Zeichnung kann gerade nicht geändert werden.");
    }
  }
  std::unique_ptr<UndoStep> step_;
  bool pushed_ = false;
};

struct History {
  std::unique_ptr<QUndoStack> stack;
  uint32_t drawing = 0;  // block table id of the drawing the steps belong to
};

History& TheHistory() {
  static History history;
  return history;
}

AcDbDatabase* CurrentDatabase() {
  const AcApDocument* document = acDocManagerPtr()->curDocument();
  return document ? document->database() : nullptr;
}

// A history belongs to one drawing; another one (OPEN) starts a new history.
void FollowCurrentDrawing() {
  History& history = TheHistory();
  const AcDbDatabase* database = CurrentDatabase();
  const uint32_t drawing = database ? database->blockTableId().asOldId() : 0;
  if (drawing == history.drawing) return;
  history.stack->clear();
  history.drawing = drawing;
}

void TakeStep(std::unique_ptr<UndoStep> step, const std::string& command) {
  History& history = TheHistory();
  FollowCurrentDrawing();
  if (step && step->blockTableId().asOldId() == history.drawing) {
    if (step->isComplete()) {
      history.stack->push(new DrawingStep(std::move(step), command));  // the stack owns it
    } else {
      history.stack->clear();
      acutPrintf("\nDer Befehl %s kann nicht zurückgenommen werden.", command.c_str());
    }
  }
  if (!HasUnsavedChanges(CurrentDatabase())) history.stack->setClean();
}

// Undoes or redoes one step; `forward` for redo.
void Step(bool forward) {
  // The command that takes a step back is no step itself.
  CancelUndoRecording();
  History& history = TheHistory();
  FollowCurrentDrawing();
  QUndoStack& stack = *history.stack;
  if (forward ? !stack.canRedo() : !stack.canUndo()) {
    acutPrintf(forward ? "\nNichts wiederherzustellen." : "\nNichts rückgängig zu machen.");
    return;
  }
  const AcDbDatabase* database = CurrentDatabase();
  if (database != nullptr && database->openObjectCount() != 0) {
    acutPrintf("\nDie Zeichnung kann gerade nicht geändert werden.");
    return;
  }
  const QString name = forward ? stack.redoText() : stack.undoText();
  forward ? stack.redo() : stack.undo();
  acutPrintf(forward ? "\nWiederherstellen: %s" : "\nRückgängig: %s", name.toUtf8().constData());
  if (stack.isClean()) MarkUnchanged(CurrentDatabase());
}

}  // namespace

void RegisterUndoCommands(int steps) {
  History& history = TheHistory();
  history.stack = std::make_unique<QUndoStack>();
  history.stack->setUndoLimit(steps);
  history.drawing = 0;
  FollowCurrentDrawing();
  SetUndoStepReceiver(TakeStep);
  AcEdCommandStack* commands = acedRegCmds();
  commands->addHostCommand("U", "ZURÜCK", [] { Step(false); });
  commands->addHostCommand("REDO", "REDO", [] { Step(true); });
}

void EndUndoHistory() {
  SetUndoStepReceiver(nullptr);
  TheHistory().stack.reset();
  TheHistory().drawing = 0;
}

void AbandonUndoHistory() {
  SetUndoStepReceiver(nullptr);
  // Left to the end of the process on purpose (see the header).
  static_cast<void>(TheHistory().stack.release());
  TheHistory().drawing = 0;
}

QUndoStack* UndoStackOfHost() { return TheHistory().stack.get(); }

}  // namespace cadhost
