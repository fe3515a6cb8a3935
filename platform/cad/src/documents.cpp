/*
 * Owns the open documents and tracks the current one, in one manager for the process. Each change
 * of the current document goes through setCurDocument, so the host's working database moves with
 * it.
 */
#include "cad/documents.h"

#include <algorithm>

#include "cad/hostui.h"

AcApDocument::AcApDocument(std::unique_ptr<AcDbDatabase> database, std::string fileName)
    : database_(std::move(database)), fileName_(std::move(fileName)) {}

AcApDocument* AcApDocManager::document(const AcDbDatabase* database) const {
  // Answered before the search, so null cannot match a document that has no database.
  if (database == nullptr) return nullptr;
  for (const auto& doc : documents_) {
    if (doc->database() == database) return doc.get();
  }
  return nullptr;
}

AcApDocument* AcApDocManager::addDocument(std::unique_ptr<AcDbDatabase> database,
                                          const std::string& fileName) {
  documents_.push_back(std::make_unique<AcApDocument>(std::move(database), fileName));
  setCurDocument(documents_.back().get());
  return current_;
}

void AcApDocManager::setCurDocument(AcApDocument* document) {
  current_ = document;
  acdbHostApplicationServices()->setWorkingDatabase(document ? document->database() : nullptr);
}

void AcApDocManager::closeDocument(AcApDocument* document) {
  // Must come before the erase, or current_ and the working database would point at destroyed
  // objects. Closing a document that is not current leaves the current one alone.
  if (current_ == document) setCurDocument(nullptr);
  std::erase_if(documents_, [&](const auto& doc) { return doc.get() == document; });
  // The last document in the list takes over.
  if (current_ == nullptr && !documents_.empty()) setCurDocument(documents_.back().get());
}

void AcApDocManager::closeAll() {
  setCurDocument(nullptr);
  documents_.clear();
}

void AcApDocManager::abandonAll() {
  // Detaches the working database first; the released documents' destructors then never run.
  setCurDocument(nullptr);
  // Left to the end of the process on purpose (see the header).
  for (auto& document : documents_) static_cast<void>(document.release());
  documents_.clear();
}

AcApDocManager* acDocManagerPtr() {
  static AcApDocManager manager;
  return &manager;
}

extern "C" void* acedGetAcadDwgView() {
  const auto& hook = cadhost::uiHooks().drawingView;
  return hook ? hook() : nullptr;
}
