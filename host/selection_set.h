#pragma once
// An interactive selection of drawing objects, and a chain of result buffers for filters.

#include <cstdint>
#include <string>

#include "cad/ads.h"
#include "cad/db.h"

class CSelectionSet {
 public:
  enum Status { kSelected = 0, kError = 1, kCancelled = 2, kRejected = 3 };

  CSelectionSet() = default;
  virtual ~CSelectionSet();
  CSelectionSet(const CSelectionSet&) = delete;
  CSelectionSet& operator=(const CSelectionSet&) = delete;

  // Lets the user select; returns the new status. An absent or empty prompt becomes
  // "\nSelect objects: ", an absent or empty remove prompt "\nRemove objects: ".
  int Select(const char* prompt, const char* removePrompt, const resbuf* filter);
  // Number of selected entities; 0 with "\nInvalid selection set." when unknown.
  int32_t Length();
  // Appends the ids of the selected entities in selection order.
  void CollectIds(AcDbObjectIdArray& ids);

  bool HoldsSet() const { return name_[0] != 0 || name_[1] != 0; }
  const std::string& ModeText() const { return modeText_; }

  int status = kCancelled;
  bool singleSelection = false;
  bool singleWithL = true;

 private:
  void Release();

  ads_name name_ = {0, 0};
  std::string modeText_;
};

// Owns a chain of result buffers; appended buffers become part of the chain.
class CResultBufferList {
 public:
  CResultBufferList() = default;
  virtual ~CResultBufferList();
  CResultBufferList(const CResultBufferList&) = delete;
  CResultBufferList& operator=(const CResultBufferList&) = delete;

  void Append(resbuf* buffer);
  const resbuf* Head() const { return head_; }

 private:
  resbuf* head_ = nullptr;  // the chain is released with acutRelRb
  resbuf* tail_ = nullptr;
};
