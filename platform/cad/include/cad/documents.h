#pragma once
// Open drawings (documents), each with its database and file name, and the host window.

#include <memory>
#include <string>
#include <vector>

#include "cad/db.h"

class CAD_API AcApDocument {
 public:
  AcApDocument(std::unique_ptr<AcDbDatabase> database, std::string fileName);
  AcDbDatabase* database() const { return database_.get(); }
  // The drawing's file path (for a new drawing, the name it will be saved under).
  const char* fileName() const { return fileName_.c_str(); }
  void setFileName(const std::string& fileName) { fileName_ = fileName; }
  // Replaces the drawing (after opening a file); the old database is destroyed.
  void replaceDatabase(std::unique_ptr<AcDbDatabase> database) { database_ = std::move(database); }

 private:
  std::unique_ptr<AcDbDatabase> database_;
  std::string fileName_;
};

class CAD_API AcApDocManager {
 public:
  // The document of `database`, or nullptr.
  AcApDocument* document(const AcDbDatabase* database) const;
  AcApDocument* curDocument() const { return current_; }
  int documentCount() const { return static_cast<int>(documents_.size()); }

  // Adds a document and makes it current (its database becomes the working database).
  AcApDocument* addDocument(std::unique_ptr<AcDbDatabase> database, const std::string& fileName);
  void setCurDocument(AcApDocument* document);
  // Closes a document; another one becomes current, or none.
  void closeDocument(AcApDocument* document);
  void closeAll();
  // Like closeAll, for a process that ends right after: no document is open any more, but
  // their databases are not destroyed; the operating system takes their memory back at once.
  void abandonAll();

 private:
  std::vector<std::unique_ptr<AcApDocument>> documents_;
  AcApDocument* current_ = nullptr;
};

CAD_API AcApDocManager* acDocManagerPtr();

// The drawing view window: parent of every dialog (a QWidget* of the host's main window),
// or nullptr while the host has no window.
extern "C" CAD_API void* acedGetAcadDwgView();
