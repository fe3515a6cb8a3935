/*
 * Implements the runtime class system and the dictionaries built on it. Every class here has one
 * static descriptor linked to its parent's, and kind tests walk that chain. Dictionaries map names
 * to objects and may own them, which decides who deletes a replaced or removed entry. The
 * process-wide registry, built on first access, ties these together: its root dictionary leads to
 * the classes, the services, the linker and the command stack.
 */
#include "cad/rx.h"

#include <string_view>

#include "cad/commands.h"
#include "cad/linker.h"

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc() {
  // The root has no parent, and that null ends the walk in isDerivedFrom.
  static AcRxClass cls("AcRxObject", "", nullptr, nullptr);
  return &cls;
}

AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

AcRxObject* AcRxObject::clone() const { return nullptr; }

bool AcRxObject::isKindOf(const AcRxClass* cls) const {
  return cls != nullptr && isA()->isDerivedFrom(cls);
}

AcRxClass::AcRxClass(const char* name, const char* dxfName, AcRxClass* parent,
                     AcRxObjectFactory factory)
    : name_(name ? name : ""), dxfName_(dxfName ? dxfName : ""), parent_(parent),
      factory_(factory) {}

AcRxClass* AcRxClass::desc() {
  static AcRxClass cls("AcRxClass", "", AcRxObject::desc(), nullptr);
  return &cls;
}

AcRxClass* AcRxClass::isA() const { return AcRxClass::desc(); }

// A class counts as derived from itself. Descriptors are compared by address, not by name, so
// there must be exactly one per class.
bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
  for (const AcRxClass* cls = this; cls != nullptr; cls = cls->parent_) {
    if (cls == other) return true;
  }
  return false;
}

CAD_RX_DEFINE(AcRxDictionary, AcRxObject, "", nullptr)

namespace {
// Shared by all dictionaries, so two equal readings mean that no entry changed anywhere in
// between.
uint64_t dictionaryChanges = 0;
}  // namespace

uint64_t AcRxDictionary::changeCount() { return dictionaryChanges; }

AcRxDictionary::AcRxDictionary(bool ownsObjects) : ownsObjects_(ownsObjects) {}

AcRxDictionary::~AcRxDictionary() {
  ++dictionaryChanges;  // its entries are gone
  if (!ownsObjects_) return;
  for (auto& entry : entries_) delete entry.second;  // owned entries, by construction
}

AcRxObject* AcRxDictionary::at(const char* key) const {
  if (key == nullptr) return nullptr;
  const auto found = entries_.find(std::string_view(key));
  return found == entries_.end() ? nullptr : found->second;
}

// Returns the replaced object only when the dictionary does not own its entries, as the caller may
// then have to deal with it. Null is also the result for a new key, so it does not signal failure.
AcRxObject* AcRxDictionary::atPut(const char* key, AcRxObject* object) {
  if (key == nullptr) return nullptr;
  ++dictionaryChanges;
  AcRxObject*& slot = entries_[key];
  AcRxObject* previous = slot;
  slot = object;
  // Putting the same object under its key again must not delete it, hence the comparison.
  if (ownsObjects_ && previous != nullptr && previous != object) {
    delete previous;
    return nullptr;
  }
  return previous == object ? nullptr : previous;
}

AcRxObject* AcRxDictionary::remove(const char* key) {
  if (key == nullptr) return nullptr;
  const auto found = entries_.find(std::string_view(key));
  if (found == entries_.end()) return nullptr;
  ++dictionaryChanges;
  AcRxObject* object = found->second;
  // The entry goes before the object is deleted, so a lookup made from the object's destructor no
  // longer finds it.
  entries_.erase(found);
  if (ownsObjects_) {
    delete object;
    return nullptr;
  }
  return object;
}

std::unique_ptr<AcRxDictionaryIterator> AcRxDictionary::newIterator() const {
  // The iterator works on a snapshot, so later puts and removals do not disturb it. The objects
  // themselves are not copied.
  std::vector<std::pair<std::string, AcRxObject*>> copy(entries_.begin(), entries_.end());
  return std::make_unique<AcRxDictionaryIterator>(std::move(copy));
}

namespace cadhost {
void RegisterHostClasses(AcRxDictionary& classes);  // db_classes.cpp
}

namespace {

struct SystemRegistry {
  AcRxDictionary root;
  AcRxDictionary classes;
  // Built as owner: services still registered when the registry ends are deleted with it.
  AcRxDictionary services{true};

  SystemRegistry() {
    root.atPut("ClassDictionary", &classes);
    root.atPut("ServiceDictionary", &services);
    // Calling acrxDynamicLinker here completes the linker's static object before the registry's
    // own, so the linker is destroyed after the registry.
    root.atPut("DynamicLinker", acrxDynamicLinker());
    root.atPut("ACAD_REGISTERED_COMMANDS", acedRegCmds());
    for (AcRxClass* cls : {AcRxObject::desc(), AcRxClass::desc(), AcRxDictionary::desc(),
                           AcRxDynamicLinker::desc(), AcEdCommandStack::desc()}) {
      classes.atPut(cls->name(), cls);
    }
    // The dictionary is handed over as an argument, because acrxClassDictionary would enter the
    // initialisation of the registry's static object a second time.
    cadhost::RegisterHostClasses(classes);
  }
  ~SystemRegistry() {
    // The linker and the command stack are not the registry's to delete.
    root.remove("DynamicLinker");
    root.remove("ACAD_REGISTERED_COMMANDS");
    root.remove("ClassDictionary");
    root.remove("ServiceDictionary");
  }
};

SystemRegistry& Registry() {
  static SystemRegistry registry;
  return registry;
}

}  // namespace

// The pointers lead to members of the registry; callers must not delete them.
AcRxDictionary* acrxSysRegistry() { return &Registry().root; }
AcRxDictionary* acrxClassDictionary() { return &Registry().classes; }
AcRxDictionary* acrxServiceDictionary() { return &Registry().services; }
