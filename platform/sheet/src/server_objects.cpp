#include "server_objects.h"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "engine/engine_error.h"
#include "engine/workbook_doc.h"
#include "sheet/dispids.h"
#include "sheet/server.h"

namespace sheet::server {
namespace {

using engine::EngineError;
using engine::WorkbookDoc;

// Counted by ServerObject's constructor and destructor and atomic because it spans all
// applications of the process, unlike the state below.
std::atomic<size_t> gLiveObjects{0};

// The application's state, shared by all its objects. A workbook stays in it until it is
// closed; after Quit every object of the application is disconnected.
struct WorkbookState {
  // Objects hold the WorkbookState, not the document, so resetting this one pointer ends the
  // workbook for all of them while their own pointers stay valid.
  std::unique_ptr<WorkbookDoc> doc;  // empty once closed
};
struct ApplicationState {
  // Holds the open workbooks only: Open appends, Close erases its entry and Quit clears the list,
  // so its size is the collection's Count.
  std::vector<std::shared_ptr<WorkbookState>> workbooks;
  bool quit = false;
};

// Argument checks in the manner of late binding: too many arguments, a missing required
// argument and an argument of the wrong kind each have their own result code.
class Args {
 public:
  // Too many arguments are only recorded here; the caller has to ask CountOk and return the code
  // itself. The span is not copied, so an Args must not outlive the call it was made in.
  Args(std::span<const Variant> args, size_t max) : args_(args), ok_(args.size() <= max) {}
  bool CountOk() const { return ok_; }
  // A placeholder for a left-out argument counts as not given, just like a position past the end.
  // An empty value does count as given and goes on to the type check.
  bool Given(size_t i) const { return i < args_.size() && !args_[i].IsMissing(); }
  // Has no bounds check, so ask Given(i) first.
  const Variant& operator[](size_t i) const { return args_[i]; }
  size_t Size() const { return args_.size(); }

 private:
  std::span<const Variant> args_;
  bool ok_;
};

class ServerObject : public Dispatch {
 public:
  ServerObject() { ++gLiveObjects; }
  ~ServerObject() override { --gLiveObjects; }

  // Final, so that no subclass can bypass the disconnect check or let one of the exceptions
  // handled here escape to the client. Subclasses supply Disconnected and Call instead.
  HResult Invoke(DispId id, InvokeKind kind, std::span<const Variant> args, Variant* result,
                 ExceptionInfo* exception) final {
    try {
      // Has to come before Call: the workbook objects dereference their document there without
      // checking it.
      if (Disconnected()) return hr::kDisconnected;
      if (result != nullptr && result->IsEmpty()) return CallInto(id, kind, args, *result);
      Variant value;
      const HResult code = Call(id, kind, args, value);
      // The value is built aside and moved over only on success, so a result that already held
      // something keeps it when the call fails. Without a result pointer the value is dropped, but
      // the call still takes effect.
      if (!Failed(code) && result != nullptr) *result = std::move(value);
      return code;
    } catch (const EngineError& error) {
      if (exception != nullptr) {
        *exception = ExceptionInfo{error.code, kServerSource, error.description};
      }
      return hr::kException;
    } catch (const std::bad_alloc&) {
      // bad_alloc is itself a std::exception, so this handler must stand before the general one or
      // it would not be reached.
      return hr::kOutOfMemory;
    } catch (const std::exception& error) {
      if (exception != nullptr) *exception = ExceptionInfo{hr::kFail, kServerSource, error.what()};
      return hr::kException;
    }
  }

 protected:
  // Calls with the caller's empty result as the value (every call through sheet::Call
  // passes one), which saves moving it; a call that fails or throws leaves it empty.
  HResult CallInto(DispId id, InvokeKind kind, std::span<const Variant> args, Variant& result) {
    // Clears the result in its destructor, which covers both ways out: a returned failure code and
    // an exception passing through to Invoke. Call may therefore write to the result before it
    // knows that it will succeed.
    struct Emptied {
      Variant& value;
      bool keep = false;
      ~Emptied() {
        if (!keep) value = Variant();
      }
    } guard{result};
    const HResult code = Call(id, kind, args, result);
    // Reached only when Call returns; after a throw keep is still false and the result is emptied.
    guard.keep = !Failed(code);
    return code;
  }

  virtual bool Disconnected() const = 0;
  virtual HResult Call(DispId id, InvokeKind kind, std::span<const Variant> args,
                       Variant& result) = 0;
};

class WorkbookObjectBase : public ServerObject {
 public:
  WorkbookObjectBase(std::shared_ptr<ApplicationState> app, std::shared_ptr<WorkbookState> book)
      : app_(std::move(app)), book_(std::move(book)) {}

 protected:
  // Quit closes every open workbook, so the workbook's state alone tells: a cell call reads
  // no more than the state it writes through.
  bool Disconnected() const override { return !book_->doc; }
  WorkbookDoc& Doc() const { return *book_->doc; }

  std::shared_ptr<ApplicationState> app_;
  std::shared_ptr<WorkbookState> book_;
};

class RangeObject : public WorkbookObjectBase {
 public:
  RangeObject(std::shared_ptr<ApplicationState> app, std::shared_ptr<WorkbookState> book,
              size_t sheet, engine::CellPos pos)
      : WorkbookObjectBase(std::move(app), std::move(book)), sheet_(sheet), pos_(pos) {}

  // Points a range that nobody else holds at another cell of its sheet.
  void MoveTo(engine::CellPos pos) { pos_ = pos; }

 protected:
  // The object keeps only a sheet index and a position; each put goes straight to the document,
  // with nothing buffered here.
  HResult Call(DispId id, InvokeKind kind, std::span<const Variant> args, Variant&) override {
    if (id != dispid::kValue || kind != InvokeKind::PropertyPut) return hr::kMemberNotFound;
    // Value takes an optional data type before the value.
    if (args.empty() || args.size() > 2) return hr::kBadParamCount;
    // The value is the last argument whether or not a data type precedes it: of one argument it is
    // args[0], of two it is args[1]. The data type itself is not looked at.
    const Variant& value = args.back();
    if (value.IsText()) {
      Doc().PutText(sheet_, pos_, value.AsText());
    } else if (value.IsEmpty() || value.IsMissing()) {
      // Empty and left-out values both write an empty text to the cell.
      Doc().PutText(sheet_, pos_, {});
    } else if (value.IsInt()) {
      Doc().PutNumber(sheet_, pos_, value.AsInt());
    } else if (value.IsBool()) {
      Doc().PutBool(sheet_, pos_, value.AsBool());
    } else {
      return hr::kTypeMismatch;
    }
    return hr::kOk;
  }

 private:
  size_t sheet_;
  engine::CellPos pos_;
};

// A worksheet's page setup: its print area, in A1 form without the sheet's name.
class PageSetupObject : public WorkbookObjectBase {
 public:
  PageSetupObject(std::shared_ptr<ApplicationState> app, std::shared_ptr<WorkbookState> book,
                  size_t sheet)
      : WorkbookObjectBase(std::move(app), std::move(book)), sheet_(sheet) {}

 protected:
  HResult Call(DispId id, InvokeKind kind, std::span<const Variant> span,
               Variant& result) override {
    if (id != dispid::kPrintArea) return hr::kMemberNotFound;
    // A put carries the new value as its one argument, a get carries none; a get with an argument
    // fails on the count.
    const Args args(span, kind == InvokeKind::PropertyPut ? 1 : 0);
    if (!args.CountOk()) return hr::kBadParamCount;
    if (kind == InvokeKind::PropertyGet) {
      result = Variant(Doc().PrintArea(sheet_));
      return hr::kOk;
    }
    if (kind != InvokeKind::PropertyPut) return hr::kMemberNotFound;
    if (!args.Given(0)) return hr::kParamNotOptional;
    if (!args[0].IsText()) return hr::kTypeMismatch;
    Doc().SetPrintArea(sheet_, args[0].AsText());
    return hr::kOk;
  }

 private:
  size_t sheet_;
};

class WorksheetObject : public WorkbookObjectBase {
 public:
  WorksheetObject(std::shared_ptr<ApplicationState> app, std::shared_ptr<WorkbookState> book,
                  size_t sheet)
      : WorkbookObjectBase(std::move(app), std::move(book)), sheet_(sheet) {}

 protected:
  HResult Call(DispId id, InvokeKind kind, std::span<const Variant> span,
               Variant& result) override {
    // The limit depends on the member: Range accepts two so that a second cell gets the address
    // error from GetRange instead of a count error. Elsewhere a put has one argument and other
    // calls have none.
    const Args args(span, id == dispid::kRange ? 2 : (kind == InvokeKind::PropertyPut ? 1 : 0));
    if (!args.CountOk()) return hr::kBadParamCount;
    switch (id) {
      case dispid::kActivate:
        // A known id used with the wrong call kind leaves the switch and ends in kMemberNotFound,
        // as an unknown id does.
        if (kind != InvokeKind::Method) break;
        Doc().Activate(sheet_);
        return hr::kOk;
      case dispid::kName:
        if (kind == InvokeKind::PropertyGet) {
          result = Variant(Doc().SheetName(sheet_));
          return hr::kOk;
        }
        if (kind != InvokeKind::PropertyPut) break;
        if (!args.Given(0)) return hr::kParamNotOptional;
        if (!args[0].IsText()) return hr::kTypeMismatch;
        Doc().RenameSheet(sheet_, args[0].AsText());
        return hr::kOk;
      case dispid::kRange:
        if (kind != InvokeKind::PropertyGet) break;
        return GetRange(args, result);
      case dispid::kPageSetup:
        if (kind != InvokeKind::PropertyGet) break;
        result = Variant(Ref<Dispatch>(new PageSetupObject(app_, book_, sheet_)));
        return hr::kOk;
      case dispid::kNext:
        if (kind != InvokeKind::PropertyGet) break;
        if (const auto next = Doc().NextWorksheet(sheet_)) {
          result = Variant(Ref<Dispatch>(new WorksheetObject(app_, book_, *next)));
        } else {
          // After the last worksheet the call still succeeds and returns a null object reference,
          // which a client can use to end its loop.
          result = Variant(Ref<Dispatch>());
        }
        return hr::kOk;
      default:
        break;
    }
    return hr::kMemberNotFound;
  }

 private:
  // Returns a range for one cell, reusing the previous range object when it can. The address is
  // checked first, so a bad one throws before the spare range is touched.
  HResult GetRange(const Args& args, Variant& result) {
    if (!args.Given(0)) return hr::kParamNotOptional;
    static const std::string kNoAddress;
    const std::string& address = args[0].IsText() ? args[0].AsText() : kNoAddress;
    const auto pos = engine::ParseCellAddress(address);
    if (!pos || args.Given(1)) {
      engine::Fail("Die Zelladresse \"" + address +
                   "\" ist ungültig: erwartet wird eine einzelne Zelle von A1 bis XFD1048576.");
    }
    // A list asks for a range per cell and lets it go before it asks for the next: a range
    // that only this sheet still holds is pointed at the new cell instead of making one.
    if (spareRange_ && spareRange_->RefCount() == 1) {
      spareRange_->MoveTo(*pos);
    } else {
      spareRange_ = Ref<RangeObject>(new RangeObject(app_, book_, sheet_, *pos));
    }
    // The copied reference raises the count to 2 until the client lets go, which is what blocks
    // reuse in the meantime.
    result = Variant(Ref<Dispatch>(spareRange_));
    return hr::kOk;
  }

  size_t sheet_;
  Ref<RangeObject> spareRange_;
};

class WorksheetsObject : public WorkbookObjectBase {
 public:
  using WorkbookObjectBase::WorkbookObjectBase;

 protected:
  HResult Call(DispId id, InvokeKind kind, std::span<const Variant> span,
               Variant& result) override {
    if (kind != InvokeKind::PropertyGet) return hr::kMemberNotFound;
    // Read afresh on each call. The entries are the engine's sheet indices of the worksheets,
    // which need not be consecutive when other kinds of sheet lie between them.
    const std::vector<size_t> sheets = Doc().Worksheets();
    if (id == dispid::kCount) {
      if (!span.empty()) return hr::kBadParamCount;
      result = Variant(static_cast<int32_t>(sheets.size()));
      return hr::kOk;
    }
    if (id != dispid::kItem) return hr::kMemberNotFound;
    const Args args(span, 1);
    if (!args.CountOk()) return hr::kBadParamCount;
    if (!args.Given(0)) return hr::kParamNotOptional;
    if (!args[0].IsInt()) return hr::kTypeMismatch;
    const int32_t index = args[0].AsInt();
    // Clients count from 1. With sheets {0, 2}, index 2 picks sheets[1], engine sheet 2, while 0
    // and 3 fail. The test for less than 1 comes first because a negative index would turn into a
    // huge size_t.
    if (index < 1 || static_cast<size_t>(index) > sheets.size()) {
      engine::Fail("Es gibt kein Tabellenblatt Nummer " + std::to_string(index) + ".");
    }
    result = Variant(Ref<Dispatch>(new WorksheetObject(app_, book_, sheets[index - 1])));
    return hr::kOk;
  }
};

class WorkbookObject : public WorkbookObjectBase {
 public:
  using WorkbookObjectBase::WorkbookObjectBase;

 protected:
  HResult Call(DispId id, InvokeKind kind, std::span<const Variant> span,
               Variant& result) override {
    // Close takes up to three arguments, of which the third is accepted but not read; SaveCopyAs
    // takes one and the other members none.
    const Args args(span, id == dispid::kClose ? 3 : (id == dispid::kSaveCopyAs ? 1 : 0));
    if (!args.CountOk()) return hr::kBadParamCount;
    switch (id) {
      case dispid::kActivate:
        if (kind != InvokeKind::Method) break;
        return hr::kOk;  // the server has one window; the workbook is always in front
      case dispid::kWorksheets:
        if (kind != InvokeKind::PropertyGet) break;
        result = Variant(Ref<Dispatch>(new WorksheetsObject(app_, book_)));
        return hr::kOk;
      case dispid::kActiveSheet:
        if (kind != InvokeKind::PropertyGet) break;
        return GetActiveSheet(result);
      case dispid::kSaveCopyAs:
        if (kind != InvokeKind::Method) break;
        if (!args.Given(0)) return hr::kParamNotOptional;
        if (!args[0].IsText()) return hr::kTypeMismatch;
        Doc().SaveCopyAs(args[0].AsText());
        return hr::kOk;
      case dispid::kClose:
        if (kind != InvokeKind::Method) break;
        return Close(args);
      default:
        break;
    }
    return hr::kMemberNotFound;
  }

 private:
  // The active sheet can be of a kind other than a worksheet, and a WorksheetObject must not be
  // made for it, so that case throws with the sheet's name.
  HResult GetActiveSheet(Variant& result) {
    const size_t active = Doc().ActiveSheet();
    if (!Doc().IsWorksheet(active)) {
      engine::Fail("Das aktive Blatt \"" + Doc().SheetName(active) + "\" ist kein Tabellenblatt.");
    }
    result = Variant(Ref<Dispatch>(new WorksheetObject(app_, book_, active)));
    return hr::kOk;
  }

  // Arguments are save flag and file name. Both types are checked before anything changes, and
  // without a true flag the changes are discarded and a given name is ignored.
  HResult Close(const Args& args) {
    if (args.Given(0) && !args[0].IsBool()) return hr::kTypeMismatch;
    if (args.Given(1) && !args[1].IsText()) return hr::kTypeMismatch;
    if (args.Given(0) && args[0].AsBool()) {
      // The workbook was made from a template and has no file of its own.
      if (!args.Given(1)) {
        engine::Fail("Die Arbeitsmappe hat keinen Dateinamen; speichern Sie sie mit "
                     "SaveCopyAs oder geben Sie beim Schließen einen Dateinamen an.");
      }
      // Saving comes before the reset, so when it throws the workbook stays open and listed and
      // the client can try again.
      Doc().SaveCopyAs(args[1].AsText());
    }
    // Disconnects every object of this workbook, including this one. The erase then finds the
    // entry by pointer identity; book_ is a separate reference, so the state outlives its removal
    // from the list.
    book_->doc.reset();
    std::erase(app_->workbooks, book_);
    return hr::kOk;
  }
};

class WorkbooksObject : public ServerObject {
 public:
  explicit WorkbooksObject(std::shared_ptr<ApplicationState> app) : app_(std::move(app)) {}

 protected:
  bool Disconnected() const override { return app_->quit; }

  HResult Call(DispId id, InvokeKind kind, std::span<const Variant> span,
               Variant& result) override {
    // Count is settled before the limit of 13 below applies, since it takes no arguments at all.
    if (id == dispid::kCount && kind == InvokeKind::PropertyGet) {
      if (!span.empty()) return hr::kBadParamCount;
      result = Variant(static_cast<int32_t>(app_->workbooks.size()));
      return hr::kOk;
    }
    if (id != dispid::kOpen || kind != InvokeKind::Method) return hr::kMemberNotFound;
    // Filename and 12 optional arguments (links, read-only, format, passwords, ...);
    // a workbook in memory has no use for those.
    const Args args(span, 13);
    if (!args.CountOk()) return hr::kBadParamCount;
    if (!args.Given(0)) return hr::kParamNotOptional;
    if (!args[0].IsText()) return hr::kTypeMismatch;
    auto book = std::make_shared<WorkbookState>();
    // Opened before the workbook is listed, so a failing Open leaves the collection and its Count
    // as they were.
    book->doc = WorkbookDoc::Open(args[0].AsText());
    app_->workbooks.push_back(book);
    result = Variant(Ref<Dispatch>(new WorkbookObject(app_, book)));
    return hr::kOk;
  }

 private:
  std::shared_ptr<ApplicationState> app_;
};

class ApplicationObject : public ServerObject {
 public:
  ApplicationObject() : app_(std::make_shared<ApplicationState>()) {}

 protected:
  bool Disconnected() const override { return app_->quit; }

  HResult Call(DispId id, InvokeKind kind, std::span<const Variant> span,
               Variant& result) override {
    // Neither member takes arguments, so this check comes before the id: an unknown member called
    // with arguments reports the count.
    if (!span.empty()) return hr::kBadParamCount;
    if (id == dispid::kWorkbooks && kind == InvokeKind::PropertyGet) {
      result = Variant(Ref<Dispatch>(new WorkbooksObject(app_)));
      return hr::kOk;
    }
    if (id == dispid::kQuit && kind == InvokeKind::Method) {
      // Open workbooks are discarded unsaved; every object of the application goes dead.
      for (const auto& book : app_->workbooks) book->doc.reset();
      // Clearing the list alone would not free the documents, because client objects may still
      // share the states; that is why the loop resets each one first.
      app_->workbooks.clear();
      // Also needed for the application and the workbook collection, which have no document to
      // test and would otherwise keep answering.
      app_->quit = true;
      return hr::kOk;
    }
    return hr::kMemberNotFound;
  }

 private:
  std::shared_ptr<ApplicationState> app_;
};

}  // namespace

// Each call makes an application with a state of its own, so a Quit on one does not affect
// another.
Ref<Dispatch> CreateApplication() { return Ref<Dispatch>(new ApplicationObject()); }

// Counts objects, not documents: a disconnected object is included until its last reference goes,
// and so is the spare range a worksheet keeps.
size_t LiveObjects() { return gLiveObjects.load(); }

}  // namespace sheet::server
