#pragma once
// Undo at the level of the drawing database. While a command runs, its database records
// what the command changes: the content of every object before its first change (taken in
// AcDbObject::checkWrite, the same place that marks an object modified for the writer), the
// objects it adds, and the database's own values (handle seed, root dictionary, current
// layer). The command's end turns the recording into one UndoStep, so every command, a
// module's too, can be undone without code of its own.
//
// A step is applied by exchanging contents: Exchange() puts the database into the state
// before the command and keeps the state after it, and the next Exchange() swaps back.
// After an exchange the database holds exactly the objects, values and modified marks it
// had, so a drawing saved after undo is the one saved before the command, byte for byte.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "cad/db.h"

namespace cadhost {

class CAD_API UndoStep {
 public:
  ~UndoStep();
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

  // Undoes the step when it is applied, redoes it when it is not. Refused, changing
  // nothing, while an object of the database is open (eWasOpenForWrite) or a recording runs
  // there (eInvalidOpenState).
  Acad::ErrorStatus Exchange();
  // True while the database holds the state after the command.
  bool isApplied() const { return applied_; }
  // The database the step belongs to; compare its block table id, not the address, to
  // tell a later database at the same address from it.
  AcDbDatabase* database() const { return database_; }
  AcDbObjectId blockTableId() const { return blockTable_; }
  // Objects the command changed and added.
  size_t changedCount() const { return changed_.size(); }
  size_t addedCount() const { return added_.size(); }
  // False when an object could not be copied: the step cannot be undone and the history
  // before it is lost.
  bool isComplete() const { return complete_; }

 private:
  friend class ::AcDbDatabase;
  friend class UndoRecording;
  explicit UndoStep(AcDbDatabase& database);
  void SwapChanged();
  void DetachAdded();
  void AttachAdded();
  void SwapValues();

  struct Changed {
    AcDbObjectId id;
    std::unique_ptr<AcDbObject> other;  // the content the database does not hold now
  };
  struct Added {
    AcDbObjectId id;
    std::unique_ptr<AcDbObject> detached;  // while undone; null while in the database
  };
  AcDbDatabase* database_;
  AcDbObjectId blockTable_;
  std::vector<Changed> changed_;
  std::vector<Added> added_;
  uint64_t otherHandseed_ = 0;
  AcDbObjectId otherNamedObjects_;
  AcDbObjectId otherBlockTableId_;
  std::string otherClayer_;
  bool applied_ = true;
  bool complete_ = true;
};

// The state of a running recording; kept by its database.
class UndoRecording {
 public:
  explicit UndoRecording(AcDbDatabase& database);
  // Puts a new recording into the database; takes it out again.
  static void Start(AcDbDatabase& database);
  static std::unique_ptr<UndoRecording> Take(AcDbDatabase& database);
  void Capture(const AcDbObject& object);
  void NoteAdded(AcDbObjectId id) { step_->added_.push_back({id, nullptr}); }
  // The step, or nullptr when nothing changed.
  std::unique_ptr<UndoStep> Finish();

 private:
  std::unique_ptr<UndoStep> step_;
  // Per object id below firstNewId_: its content before is already recorded. A bit per id,
  // sized at the first capture: a command that writes back 100,000 rows marks each in a
  // few instructions where a hash set took a node per id, and frees it in one block.
  std::vector<bool> captured_;
  uint32_t firstNewId_;  // ids from here on were added during the recording
};

// Starts recording the changes of the command that starts now in `database` (the
// working database); a recording that still runs is dropped. Nothing for null.
CAD_API void BeginUndoRecording(AcDbDatabase* database);
// Ends the recording: its step, or nullptr when the command changed nothing, the recording
// was cancelled, or its database was destroyed meanwhile (a drawing opened in its place).
CAD_API std::unique_ptr<UndoStep> EndUndoRecording();
// Drops the running recording (the commands that undo and redo, which are no steps).
CAD_API void CancelUndoRecording();

// Receives the step of each command of the command line that changed its drawing, with the
// command's name, and is told of every command's end (step null when nothing changed), so
// that the host keeps its history and knows when the drawing changed. Without a receiver
// nothing is recorded.
using UndoStepReceiver =
    std::function<void(std::unique_ptr<UndoStep> step, const std::string& command)>;
CAD_API void SetUndoStepReceiver(UndoStepReceiver receiver);

// The command line's command bracket: a command starts (recording begins in the working
// database when there is a receiver) and ends (its step goes to the receiver).
CAD_API void UndoCommandStarts();
CAD_API void UndoCommandEnds(const std::string& command);

}  // namespace cadhost
