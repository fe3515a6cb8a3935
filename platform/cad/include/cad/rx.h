#pragma once
// Run-time classes, the system registry and dictionaries of the host.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "cad/errors.h"

#if defined(__GNUC__)
#define CAD_API __attribute__((visibility("default")))
#else
#define CAD_API
#endif

class AcRxObject;
class AcRxClass;
class AcDbObject;

namespace AcRx {

// Application messages that the host sends to a module's entry point.
enum AppMsgCode {
  kNullMsg = 0,
  kInitAppMsg = 1,      // packet: the module's id
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
  kCfgMsg = 6,
  kEndMsg = 7,
  kQuitMsg = 8,
  kSaveMsg = 9,
  kDependencyMsg = 10,  // packet: the service object that gained a dependent
  kNoDependencyMsg = 11,
};

enum AppRetCode { kRetOK = 0, kRetError = 3 };

}  // namespace AcRx

using AcRxObjectFactory = AcRxObject* (*)();

namespace cadhost {
// A copy of a drawing database object's content, or nullptr for every other class: what
// undo keeps of an object before a command changes it (see cad/undo.h).
template <typename T>
AcRxObject* CopyOfContent(const T& object) {
  if constexpr (std::is_base_of_v<AcDbObject, T> && std::is_copy_constructible_v<T> &&
                !std::is_abstract_v<T>) {
    return new T(object);  // the caller owns the copy
  } else {
    return nullptr;
  }
}
}  // namespace cadhost

// Declares the run-time class members of CLASS (inside its body).
#define CAD_RX_DECLARE(CLASS)                    \
 public:                                         \
  static AcRxClass* desc();                      \
  AcRxClass* isA() const override;               \
  static CLASS* cast(const AcRxObject* object);  \
  AcRxObject* clone() const override;            \
                                                 \
 private:

// Defines them (in one source file). DXFNAME may be nullptr.
#define CAD_RX_DEFINE(CLASS, PARENT, DXFNAME, FACTORY)                                    \
  AcRxClass* CLASS::desc() {                                                              \
    static AcRxClass cls(#CLASS, DXFNAME, PARENT::desc(), FACTORY);                       \
    return &cls;                                                                          \
  }                                                                                       \
  AcRxClass* CLASS::isA() const { return CLASS::desc(); }                                 \
  CLASS* CLASS::cast(const AcRxObject* object) {                                          \
    return object && object->isKindOf(CLASS::desc())                                      \
               ? const_cast<CLASS*>(static_cast<const CLASS*>(object))                    \
               : nullptr;                                                                 \
  }                                                                                       \
  AcRxObject* CLASS::clone() const { return cadhost::CopyOfContent(*this); }

// The root of every run-time class.
class CAD_API AcRxObject {
 public:
  virtual ~AcRxObject();
  static AcRxClass* desc();
  virtual AcRxClass* isA() const;
  static AcRxObject* cast(const AcRxObject* object) { return const_cast<AcRxObject*>(object); }
  // True when the object's class is `cls` or derives from it.
  bool isKindOf(const AcRxClass* cls) const;
  // A new copy of the object of the same class, owned by the caller, or nullptr when the
  // class is not copied. Drawing database objects are copied without their place in a
  // database (id, handle, opens): a detached copy of their content.
  virtual AcRxObject* clone() const;
};

// A class descriptor: name, DXF name (empty when DXF has none), parent, factory.
class CAD_API AcRxClass : public AcRxObject {
 public:
  AcRxClass(const char* name, const char* dxfName, AcRxClass* parent, AcRxObjectFactory factory);
  static AcRxClass* desc();
  AcRxClass* isA() const override;
  static AcRxClass* cast(const AcRxObject* object) {
    return object && object->isKindOf(AcRxClass::desc())
               ? const_cast<AcRxClass*>(static_cast<const AcRxClass*>(object))
               : nullptr;
  }

  const char* name() const { return name_.c_str(); }
  const char* dxfName() const { return dxfName_.c_str(); }
  AcRxClass* myParent() const { return parent_; }
  bool isDerivedFrom(const AcRxClass* other) const;
  // A new instance, or nullptr when the class has no factory. The caller owns it.
  AcRxObject* create() const { return factory_ ? factory_() : nullptr; }

 private:
  std::string name_;
  std::string dxfName_;
  AcRxClass* parent_;
  AcRxObjectFactory factory_;
};

class AcRxDictionaryIterator;

// A dictionary of named run-time objects. Keys are compared exactly. A dictionary made
// with `ownsObjects` deletes its entries when they are replaced, removed or at its end.
class CAD_API AcRxDictionary : public AcRxObject {
  CAD_RX_DECLARE(AcRxDictionary)
 public:
  explicit AcRxDictionary(bool ownsObjects = false);
  ~AcRxDictionary() override;
  AcRxDictionary(const AcRxDictionary&) = delete;
  AcRxDictionary& operator=(const AcRxDictionary&) = delete;

  AcRxObject* at(const char* key) const;
  // Stores `object` under `key`; returns the object it replaced (deleted already when the
  // dictionary owns its objects, then nullptr).
  AcRxObject* atPut(const char* key, AcRxObject* object);
  // Removes the entry; returns its object (nullptr when absent or deleted as owned).
  AcRxObject* remove(const char* key);
  bool has(const char* key) const { return at(key) != nullptr; }
  // Counts every store and removal in any dictionary of the process, and the end of every
  // dictionary: while it stays the same, whatever `at` found is still what it would find.
  static uint64_t changeCount();
  uint32_t numEntries() const { return static_cast<uint32_t>(entries_.size()); }
  // Entries in key order; the caller owns the iterator.
  std::unique_ptr<AcRxDictionaryIterator> newIterator() const;

 private:
  friend class AcRxDictionaryIterator;
  // Looked up by the key's characters, without making a string of them.
  std::map<std::string, AcRxObject*, std::less<>> entries_;
  bool ownsObjects_;
};

class CAD_API AcRxDictionaryIterator {
 public:
  explicit AcRxDictionaryIterator(std::vector<std::pair<std::string, AcRxObject*>> entries)
      : entries_(std::move(entries)) {}
  bool done() const { return index_ >= entries_.size(); }
  bool next() { ++index_; return !done(); }
  const char* key() const { return entries_[index_].first.c_str(); }
  AcRxObject* object() const { return entries_[index_].second; }

 private:
  std::vector<std::pair<std::string, AcRxObject*>> entries_;
  size_t index_ = 0;
};

// The system registry: "DynamicLinker", "ACAD_REGISTERED_COMMANDS", "ClassDictionary",
// "ServiceDictionary".
CAD_API AcRxDictionary* acrxSysRegistry();
// The registry's "ClassDictionary": every class the host knows, by class name.
CAD_API AcRxDictionary* acrxClassDictionary();
// The registry's "ServiceDictionary", which owns the service objects put into it.
CAD_API AcRxDictionary* acrxServiceDictionary();
