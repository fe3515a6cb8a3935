// Undo steps of the drawing database: recording what a command changes, and exchanging the
// recorded contents with the database's to undo and redo.
#include <algorithm>

#include "cad/undo.h"
#include "object_access.h"

namespace cadhost {
namespace {

struct RecordingState {
  AcDbDatabase* database = nullptr;  // the database recording now, or null
  UndoStepReceiver receiver;
};

RecordingState& State() {
  static RecordingState state;
  return state;
}

}  // namespace

// ---- recording ----

UndoRecording::UndoRecording(AcDbDatabase& database)
    : step_(new UndoStep(database)),
      firstNewId_(static_cast<uint32_t>(ObjectTable().size()) + 1) {}

void UndoRecording::Capture(const AcDbObject& object) {
  const uint32_t id = object.objectId().asOldId();
  // An object added by this command goes as a whole; its content before is none.
  if (id >= firstNewId_) return;
  if (captured_.empty()) captured_.resize(firstNewId_);
  if (captured_[id]) return;
  captured_[id] = true;
  std::unique_ptr<AcRxObject> copy(object.clone());
  auto* content = AcDbObject::cast(copy.get());
  if (content == nullptr || content->isA() != object.isA()) {
    step_->complete_ = false;
    return;
  }
  copy.release();
  step_->changed_.push_back({object.objectId(), std::unique_ptr<AcDbObject>(content)});
}

std::unique_ptr<UndoStep> UndoRecording::Finish() {
  // A command that only took handles for records of its own (a save) changed nothing.
  if (step_->changed_.empty() && step_->added_.empty() && step_->complete_ &&
      step_->otherClayer_ == step_->database_->clayer_) {
    return nullptr;
  }
  return std::move(step_);
}

void UndoRecording::Start(AcDbDatabase& database) {
  database.recording_ = std::make_unique<UndoRecording>(database);
}

std::unique_ptr<UndoRecording> UndoRecording::Take(AcDbDatabase& database) {
  return std::move(database.recording_);
}

void BeginUndoRecording(AcDbDatabase* database) {
  CancelUndoRecording();
  if (database == nullptr) return;
  UndoRecording::Start(*database);
  State().database = database;
}

std::unique_ptr<UndoStep> EndUndoRecording() {
  AcDbDatabase* database = State().database;
  if (database == nullptr) return nullptr;
  State().database = nullptr;
  const std::unique_ptr<UndoRecording> recording = UndoRecording::Take(*database);
  return recording ? recording->Finish() : nullptr;
}

void CancelUndoRecording() {
  if (AcDbDatabase* database = State().database) UndoRecording::Take(*database);
  State().database = nullptr;
}

void ForgetRecordingOf(const AcDbDatabase* database) {
  if (State().database == database) State().database = nullptr;
}

void SetUndoStepReceiver(UndoStepReceiver receiver) { State().receiver = std::move(receiver); }

void UndoCommandStarts() {
  if (!State().receiver) return;
  BeginUndoRecording(acdbHostApplicationServices()->workingDatabase());
}

void UndoCommandEnds(const std::string& command) {
  std::unique_ptr<UndoStep> step = EndUndoRecording();
  if (State().receiver) State().receiver(std::move(step), command);
}

// ---- steps ----

UndoStep::UndoStep(AcDbDatabase& database)
    : database_(&database),
      blockTable_(database.blockTableId()),
      otherHandseed_(database.handseed_),
      otherNamedObjects_(database.namedObjects_),
      otherBlockTableId_(database.blockTable_),
      otherClayer_(database.clayer_) {}

UndoStep::~UndoStep() = default;

Acad::ErrorStatus UndoStep::Exchange() {
  if (!complete_) return Acad::eNotApplicable;
  if (database_->openObjectCount() != 0) return Acad::eWasOpenForWrite;
  if (database_->isRecordingUndo()) return Acad::eInvalidOpenState;
  // Undo: the owners' lists go back first (they no longer name the added objects), then the
  // added objects leave. Redo: the added objects come back before the owners name them.
  if (applied_) {
    SwapChanged();
    DetachAdded();
  } else {
    AttachAdded();
    SwapChanged();
  }
  SwapValues();
  applied_ = !applied_;
  database_->collectBlockReferences();
  database_->forgetReferences();
  database_->noteChange();
  return Acad::eOk;
}

// Each changed object trades places with its kept content: the kept copy takes over the
// object's id, handle and slot; the object that leaves is kept for the way back.
void UndoStep::SwapChanged() {
  auto& table = ObjectTable();
  for (Changed& change : changed_) {
    const size_t index = database_->indexOf(change.id);
    if (index == std::string::npos) continue;
    std::unique_ptr<AcDbObject>& owned = database_->objects_[index];
    ObjectAccess::Adopt(*change.other, database_, change.id, change.other->ownerId(),
                        owned->handle());
    std::swap(owned, change.other);
    table.Set(change.id.asOldId() - 1, owned.get());
  }
}

void UndoStep::DetachAdded() {
  auto& table = ObjectTable();
  for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
    const size_t index = database_->indexOf(it->id);
    if (index == std::string::npos) continue;
    it->detached = std::move(database_->objects_[index]);
    database_->objects_.erase(database_->objects_.begin() + static_cast<long>(index));
    database_->order_.erase(database_->order_.begin() + static_cast<long>(index));
    table.Set(it->id.asOldId() - 1, nullptr);
    const auto handle = database_->handles_.find(it->detached->handle());
    if (handle != database_->handles_.end() && handle->second == it->id) {
      database_->handles_.erase(handle);
    }
  }
}

void UndoStep::AttachAdded() {
  auto& table = ObjectTable();
  auto& order = database_->order_;
  for (Added& added : added_) {
    if (!added.detached) continue;
    const auto at = std::lower_bound(order.begin(), order.end(), added.id);
    const auto index = at - order.begin();
    database_->handles_.try_emplace(added.detached->handle(), added.id);
    table.Set(added.id.asOldId() - 1, added.detached.get());
    order.insert(at, added.id);
    database_->objects_.insert(database_->objects_.begin() + index, std::move(added.detached));
  }
}

void UndoStep::SwapValues() {
  std::swap(database_->handseed_, otherHandseed_);
  std::swap(database_->namedObjects_, otherNamedObjects_);
  std::swap(database_->blockTable_, otherBlockTableId_);
  std::swap(database_->clayer_, otherClayer_);
}

}  // namespace cadhost

// ---- the database's side ----

void AcDbDatabase::captureForUndo(const AcDbObject& object) {
  if (recording_) recording_->Capture(object);
}

size_t AcDbDatabase::indexOf(AcDbObjectId id) const {
  const auto found = std::lower_bound(order_.begin(), order_.end(), id);
  if (found == order_.end() || *found != id) return std::string::npos;
  return static_cast<size_t>(found - order_.begin());
}
