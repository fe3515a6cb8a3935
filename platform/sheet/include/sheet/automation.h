#pragma once
// The automation layer: reference-counted objects that are called late-bound by dispatch
// id, variants as their arguments and results, and the result codes and exception
// information through which a server reports a failed call.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>

namespace sheet {

using HResult = int32_t;
using DispId = int32_t;

// Result codes of the automation layer and of the spreadsheet server.
namespace hr {
inline constexpr HResult kOk = 0;
inline constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001);
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002);
inline constexpr HResult kPointer = static_cast<HResult>(0x80004003);
inline constexpr HResult kFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000E);
inline constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057);
inline constexpr HResult kDisconnected = static_cast<HResult>(0x80010108);
inline constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003);
inline constexpr HResult kParamNotFound = static_cast<HResult>(0x80020004);
inline constexpr HResult kTypeMismatch = static_cast<HResult>(0x80020005);
inline constexpr HResult kException = static_cast<HResult>(0x80020009);
inline constexpr HResult kBadParamCount = static_cast<HResult>(0x8002000E);
inline constexpr HResult kParamNotOptional = static_cast<HResult>(0x8002000F);
inline constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154);
inline constexpr HResult kInvalidClassString = static_cast<HResult>(0x800401F3);
inline constexpr HResult kServerExecFailure = static_cast<HResult>(0x80080005);
// What the spreadsheet application reports for a call it cannot carry out.
inline constexpr HResult kSheetFailure = static_cast<HResult>(0x800A03EC);
}  // namespace hr

inline bool Failed(HResult code) { return code < 0; }

// Base of every automation object. The count starts at 0; Ref<> takes the first reference.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  uint32_t RefCount() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> count_{0};
};

// Owning handle of one reference to an Object: AddRef on copy, Release on destruction.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) : p_(object) {  // NOLINT: adopting a new object reads naturally
    if (p_ != nullptr) p_->AddRef();
  }
  Ref(const Ref& other) : Ref(other.p_) {}
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <typename U>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}
  ~Ref() { Reset(); }
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  void Reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

class Dispatch;

// The marker passed for an omitted optional argument.
struct Missing {
  bool operator==(const Missing&) const = default;
};

// An automation value. An object value holds a reference; a null object ("Nothing") is an
// object value whose Ref is empty.
class Variant {
 public:
  Variant() = default;
  Variant(Missing m) : value_(m) {}
  Variant(bool b) : value_(b) {}
  Variant(int32_t i) : value_(i) {}
  // A text is copied or moved straight into the value, never both.
  Variant(const std::string& text) : value_(text) {}
  Variant(std::string&& text) : value_(std::move(text)) {}
  Variant(const char* text) : value_(std::string(text)) {}
  Variant(Ref<Dispatch> object) : value_(std::move(object)) {}

  bool IsEmpty() const { return value_.index() == 0; }
  bool IsMissing() const { return std::holds_alternative<Missing>(value_); }
  bool IsBool() const { return std::holds_alternative<bool>(value_); }
  bool IsInt() const { return std::holds_alternative<int32_t>(value_); }
  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  bool IsObject() const { return std::holds_alternative<Ref<Dispatch>>(value_); }

  bool AsBool() const { return std::get<bool>(value_); }
  int32_t AsInt() const { return std::get<int32_t>(value_); }
  const std::string& AsText() const { return std::get<std::string>(value_); }
  const Ref<Dispatch>& AsObject() const { return std::get<Ref<Dispatch>>(value_); }
  // Moves the reference out of an object value, which is left holding an empty Ref.
  Ref<Dispatch> TakeObject() { return std::move(std::get<Ref<Dispatch>>(value_)); }

 private:
  std::variant<std::monostate, Missing, bool, int32_t, std::string, Ref<Dispatch>> value_;
};

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// What a server tells about a call that raised an exception (result kException).
struct ExceptionInfo {
  HResult code = hr::kOk;  // the failure the server reports; kOk when it gives none
  std::string source;      // UTF-8
  std::string description;  // UTF-8
};

// An object that is called late-bound. Arguments are in the order of the member's
// parameter list; an omitted optional argument is Missing. A property put takes the new
// value as its last argument. On kException the server has filled `exception`.
class Dispatch : public Object {
 public:
  virtual HResult Invoke(DispId id, InvokeKind kind, std::span<const Variant> args,
                         Variant* result, ExceptionInfo* exception) = 0;
};

// The error information a failed call carries for the caller.
struct ErrorInfo {
  std::string source;
  std::string description;
};

// A failed automation call, as thrown by the typed wrappers.
class AutomationError {
 public:
  explicit AutomationError(HResult code) : code_(code) {}
  AutomationError(HResult code, ErrorInfo info)
      : code_(code), info_(std::move(info)), hasInfo_(true) {}

  HResult Code() const { return code_; }
  bool HasErrorInfo() const { return hasInfo_; }
  // Empty texts when the error has no error information.
  const std::string& Source() const { return info_.source; }
  const std::string& Description() const { return info_.description; }

 private:
  HResult code_;
  ErrorInfo info_;
  bool hasInfo_ = false;
};

// Calls `id` on `object` and returns its result, or throws AutomationError: with the
// server's code and error information when it raised an exception (kException when the
// exception names no code of its own), with the plain result code otherwise, and with
// kPointer when `object` is empty.
Variant Call(const Ref<Dispatch>& object, DispId id, InvokeKind kind,
             std::span<const Variant> args = {});

}  // namespace sheet
