/*
 * Wraps the host's selection call and owns the set it yields. Select replaces the held set and
 * records the outcome in `status`; Length and CollectIds then work on the set held at that time.
 * The filter passed to Select can come from the chain that CResultBufferList builds.
 */
#include "host/selection_set.h"

#include "host/drawing_utils.h"

CSelectionSet::~CSelectionSet() { Release(); }

void CSelectionSet::Release() {
  if (HoldsSet()) acedSSFree(name_);
  // With the name zeroed HoldsSet is false, so a second Release, such as the destructor's, frees
  // nothing twice.
  name_[0] = name_[1] = 0;
}

int CSelectionSet::Select(const char* prompt, const char* removePrompt, const resbuf* filter) {
  const char* prompts[2] = {
      prompt != nullptr && *prompt != '\0' ? prompt : "\nSelect objects: ",
      removePrompt != nullptr && *removePrompt != '\0' ? removePrompt : "\nRemove objects: "};
  // "_", then "+L" and "+.:S" for a single selection, then ":$" (the prompts are given).
  if (!singleSelection) modeText_ = "_:$";
  else if (singleWithL) modeText_ = "_+L+.:S:$";
  else modeText_ = "_+.:S:$";
  // A set held from an earlier selection would be lost when the new one is stored.
  Release();
  // The host writes to a local name, so `name_` stays zero after a cancelled or rejected
  // selection.
  ads_name selected = {0, 0};
  const int result = acedSSGet(modeText_.c_str(), prompts, nullptr, filter, selected);
  switch (result) {
    case RTNORM:
      name_[0] = selected[0];
      name_[1] = selected[1];
      status = kSelected;
      break;
    case RTCAN:
      status = kCancelled;
      break;
    case RTREJ:
      status = kRejected;
      break;
    default:
      // Called with two nulls, acedSSAdd creates a new empty set, which this object then owns and
      // frees like a selected one.
      acedSSAdd(nullptr, nullptr, name_);
      status = kError;
      break;
  }
  return status;
}

int32_t CSelectionSet::Length() {
  int32_t length = 0;
  if (acedSSLength(name_, &length) != RTNORM) {
    acutPrintf("\nInvalid selection set.");
    return 0;
  }
  return length;
}

void CSelectionSet::CollectIds(AcDbObjectIdArray& ids) {
  const int32_t length = Length();
  for (int32_t i = 0; i < length; ++i) {
    ads_name entity = {0, 0};
    if (acedSSName(name_, i, entity) != RTNORM) continue;
    AcDbObjectId id;
    // An entity without an object id is reported by ObjectIdOfEntity and left out, so `ids` may
    // grow by less than Length.
    if (ObjectIdOfEntity(entity, id) == 0) ids.append(id);
  }
}

CResultBufferList::~CResultBufferList() {
  if (head_ != nullptr) acutRelRb(head_);
}

void CResultBufferList::Append(resbuf* buffer) {
  if (buffer == nullptr) return;
  if (head_ == nullptr) {
    head_ = tail_ = buffer;
    return;
  }
  tail_->rbnext = buffer;
  // The tail moves to `buffer` itself and not to the end of a chain behind it, so buffers are to
  // be appended one at a time.
  tail_ = buffer;
}
