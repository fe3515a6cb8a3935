/*
 * Typed wrappers over late-bound automation objects: a method packs its arguments into variants,
 * sends them through Get, Put or Method with a dispatch id, and unpacks the result. Objects come
 * back wrapped in the matching class, while texts and integers are checked and a wrong type
 * throws. Application::Create is the entry point; it finds the server in the class registry, and
 * the other objects are reached from the application through its workbooks.
 */
#include "sheet/excel.h"

#include <array>

#include "sheet/dispids.h"

namespace sheet {
namespace {

// Takes the object out of a call's result, which is not used again.
Ref<Dispatch> ObjectOf(Variant value) {
  // A result that is not an object gives an empty reference instead of an error, so the wrapper
  // built from it may hold nothing.
  return value.IsObject() ? value.TakeObject() : Ref<Dispatch>();
}

// Does not convert: a number held in any other variant type is a type mismatch.
int32_t IntOf(const Variant& value) {
  if (!value.IsInt()) throw AutomationError(hr::kTypeMismatch);
  return value.AsInt();
}

}  // namespace

// Get, Put and Method differ only in the invoke kind they pass, which tells the object whether an
// id is meant as a property read, a property write or a call.
Variant Wrapper::Get(DispId id, std::span<const Variant> args) const {
  return Call(object_, id, InvokeKind::PropertyGet, args);
}

void Wrapper::Put(DispId id, std::span<const Variant> args) const {
  Call(object_, id, InvokeKind::PropertyPut, args);
}

Variant Wrapper::Method(DispId id, std::span<const Variant> args) const {
  return Call(object_, id, InvokeKind::Method, args);
}

void Range::SetValue(const Variant& value) const { Put(dispid::kValue, {&value, 1}); }

std::string PageSetup::GetPrintArea() const {
  const Variant area = Get(dispid::kPrintArea);
  if (!area.IsText()) throw AutomationError(hr::kTypeMismatch);
  return area.AsText();
}

void PageSetup::SetPrintArea(const std::string& area) const {
  // The span passed on only points at the variant, so it has to be a local that lives until the
  // call returns.
  const Variant value(area);
  Put(dispid::kPrintArea, {&value, 1});
}

PageSetup Worksheet::GetPageSetup() const { return PageSetup(ObjectOf(Get(dispid::kPageSetup))); }

void Worksheet::Activate() const { Method(dispid::kActivate); }

std::string Worksheet::GetName() const {
  const Variant name = Get(dispid::kName);
  if (!name.IsText()) throw AutomationError(hr::kTypeMismatch);
  return name.AsText();
}

void Worksheet::SetName(const std::string& name) const {
  const Variant value(name);
  Put(dispid::kName, {&value, 1});
}

Range Worksheet::GetRange(const std::string& cellRef) const {
  // The property takes two arguments; the second is passed as explicitly missing, so the reference
  // alone names the range.
  const std::array<Variant, 2> args{Variant(cellRef), Variant(Missing{})};
  return Range(ObjectOf(Get(dispid::kRange, args)));
}

Worksheet Worksheet::GetNext() const { return Worksheet(ObjectOf(Get(dispid::kNext))); }

int32_t Worksheets::GetCount() const { return IntOf(Get(dispid::kCount)); }

Worksheet Worksheets::Item(int32_t index) const {
  const Variant arg(index);
  return Worksheet(ObjectOf(Get(dispid::kItem, {&arg, 1})));
}

void Workbook::Activate() const { Method(dispid::kActivate); }

Worksheets Workbook::GetWorksheets() const {
  return Worksheets(ObjectOf(Get(dispid::kWorksheets)));
}

Worksheet Workbook::GetActiveSheet() const {
  return Worksheet(ObjectOf(Get(dispid::kActiveSheet)));
}

void Workbook::SaveCopyAs(const std::string& filename) const {
  const Variant arg(filename);
  Method(dispid::kSaveCopyAs, {&arg, 1});
}

void Workbook::Close() const {
  // All three arguments are marked missing, which leaves the decision about unsaved changes to the
  // server; the overload below settles it with its first argument.
  const std::array<Variant, 3> args{Variant(Missing{}), Variant(Missing{}), Variant(Missing{})};
  Method(dispid::kClose, args);
}

void Workbook::Close(bool saveChanges) const {
  const std::array<Variant, 3> args{Variant(saveChanges), Variant(Missing{}),
                                    Variant(Missing{})};
  Method(dispid::kClose, args);
}

Workbook Workbooks::Open(const std::string& filename) const {
  // Arguments are positional, so the whole list is filled with missing values first and only the
  // file name, at index 0, is then set.
  std::array<Variant, 13> args;
  args.fill(Variant(Missing{}));
  args[0] = Variant(filename);
  return Workbook(ObjectOf(Method(dispid::kOpen, args)));
}

int32_t Workbooks::GetCount() const { return IntOf(Get(dispid::kCount)); }

// Reports failure by its return code instead of throwing. The old object is released first, so
// after a failed call the wrapper is empty and does not still hold the previous application.
HResult Application::Create(std::string_view identifier, uint32_t context) {
  Reset();
  ClassId classId;
  const ClassRegistry& registry = ClassRegistry::Instance();
  HResult code = registry.ClassIdFromText(identifier, classId);
  if (Failed(code)) return code;
  Ref<Dispatch> instance;
  code = registry.CreateInstance(classId, context, instance);
  if (Failed(code)) return code;
  *this = Application(std::move(instance));
  return hr::kOk;
}

Workbooks Application::GetWorkbooks() const {
  return Workbooks(ObjectOf(Get(dispid::kWorkbooks)));
}

void Application::Quit() const { Method(dispid::kQuit); }

}  // namespace sheet
