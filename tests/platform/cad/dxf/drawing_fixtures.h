#pragma once
// Helpers for tests on whole drawings: the example drawing, reading from text, writing
// into a string, and scoped opening of database objects.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/db.h"
#include "cad/dxf/drawing.h"

namespace drawing_fixtures {

// The source tree: from the environment when the test runner passes it, else as built.
inline std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("ZELVANT_SOURCE_DIR");
  return std::string(root ? root : DXF_TEST_SOURCE_DIR) + "/" + relative;
}

inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string WelleText() { return FileText(SourcePath("examples/Welle.dxf")); }

inline std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline std::unique_ptr<dxf::Drawing> Read(const std::string& text) {
  dxf::ReadResult result = dxf::ReadDrawing(text, "test.dxf");
  EXPECT_TRUE(result.drawing) << "line " << result.line << ": " << result.reason;
  return std::move(result.drawing);
}

inline std::string Written(const dxf::Drawing& drawing) {
  dxf::StringOutput out;
  drawing.Write(out);
  return out.text;
}

// An object of class T opened for the length of a scope; fails the test if it cannot be.
template <typename T>
class Open {
 public:
  Open(AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForRead) {
    EXPECT_EQ(acdbOpenObject(object_, id, mode), Acad::eOk) << "object " << id.asOldId();
  }
  ~Open() {
    if (object_) object_->close();
  }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  T* operator->() const { return object_; }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

inline AcDbObjectId BlockId(AcDbDatabase* db, const std::string& name) {
  AcDbObjectId id;
  AcDbBlockTable* table = nullptr;
  if (db->getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return id;
  table->getAt(name, id);
  table->close();
  return id;
}

}  // namespace drawing_fixtures
