#pragma once
// Typed wrappers over the spreadsheet object model: each holds one reference to an
// automation object and makes its late-bound calls read like the object model. Every call
// that fails throws AutomationError; a call on a wrapper without an object throws it with
// hr::kPointer. Wrappers release their object when they are destroyed or Reset.

#include <string>
#include <string_view>

#include "sheet/automation.h"
#include "sheet/class_registry.h"

namespace sheet {

class Wrapper {
 public:
  Wrapper() = default;
  explicit Wrapper(Ref<Dispatch> object) : object_(std::move(object)) {}
  bool HasObject() const { return static_cast<bool>(object_); }
  void Reset() { object_.Reset(); }
  const Ref<Dispatch>& Object() const { return object_; }

 protected:
  Variant Get(DispId id, std::span<const Variant> args = {}) const;
  void Put(DispId id, std::span<const Variant> args) const;
  Variant Method(DispId id, std::span<const Variant> args = {}) const;

 private:
  Ref<Dispatch> object_;
};

class Range : public Wrapper {
 public:
  using Wrapper::Wrapper;
  void SetValue(const Variant& value) const;
};

class PageSetup : public Wrapper {
 public:
  using Wrapper::Wrapper;
  // The print area in A1 form without the sheet's name ("$A$1:$H$60"); empty for none.
  std::string GetPrintArea() const;
  // Sets the print area (A1 form); an empty text removes it.
  void SetPrintArea(const std::string& area) const;
};

class Worksheet : public Wrapper {
 public:
  using Wrapper::Wrapper;
  PageSetup GetPageSetup() const;
  void Activate() const;
  std::string GetName() const;
  void SetName(const std::string& name) const;
  // The one-cell range at `cellRef` (an A1 address); Cell2 is omitted.
  Range GetRange(const std::string& cellRef) const;
  // The following worksheet; a wrapper without object after the last one.
  Worksheet GetNext() const;
};

class Worksheets : public Wrapper {
 public:
  using Wrapper::Wrapper;
  int32_t GetCount() const;
  // The worksheet at the 1-based `index`.
  Worksheet Item(int32_t index) const;
};

class Workbook : public Wrapper {
 public:
  using Wrapper::Wrapper;
  void Activate() const;
  Worksheets GetWorksheets() const;
  Worksheet GetActiveSheet() const;
  void SaveCopyAs(const std::string& filename) const;
  // Close with all three arguments omitted.
  void Close() const;
  // Close with SaveChanges given; Filename and RouteWorkbook omitted.
  void Close(bool saveChanges) const;
};

class Workbooks : public Wrapper {
 public:
  using Wrapper::Wrapper;
  // Open with Filename given and the other 12 arguments omitted.
  Workbook Open(const std::string& filename) const;
  int32_t GetCount() const;
};

class Application : public Wrapper {
 public:
  using Wrapper::Wrapper;
  // Finds the class of `identifier` (program or braced class identifier) and creates an
  // instance in one of the kinds of `context`. Returns the result code; on failure the
  // wrapper holds no object.
  HResult Create(std::string_view identifier, uint32_t context = server_kind::kAny);
  Workbooks GetWorkbooks() const;
  void Quit() const;
};

}  // namespace sheet
