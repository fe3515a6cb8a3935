#pragma once
// The class library's common root: objects that know their run-time class, and classes that
// are found and instantiated by name.

#include <memory>
#include <string>

class CObject;

// A run-time class: its name, its base class and a factory (none for abstract classes).
struct CRuntimeClass {
  const char* className;
  const CRuntimeClass* baseClass;
  std::unique_ptr<CObject> (*factory)();

  bool IsDerivedFrom(const CRuntimeClass* base) const;
  // A new, empty instance; nullptr for a class without factory.
  std::unique_ptr<CObject> CreateObject() const;
  // A new instance of the registered class with that exact name, or nullptr.
  static std::unique_ptr<CObject> CreateObject(const std::string& className);
  // The registered class of that exact name, or nullptr.
  static const CRuntimeClass* FromName(const std::string& className);
};

class CObject {
 public:
  virtual ~CObject() = default;
  static const CRuntimeClass classCObject;
  virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

// Registers a class for CreateObject by name while the object lives (one per class, at
// namespace scope in the class's source file, so that a module's classes leave the registry
// when the module is unloaded).
class CRuntimeClassRegistration {
 public:
  explicit CRuntimeClassRegistration(const CRuntimeClass* cls);
  ~CRuntimeClassRegistration();
  CRuntimeClassRegistration(const CRuntimeClassRegistration&) = delete;
  CRuntimeClassRegistration& operator=(const CRuntimeClassRegistration&) = delete;

 private:
  const CRuntimeClass* class_;
};

// In the class body: the run-time class and creation by name.
#define DECLARE_DYNCREATE(CLASS)                                  \
 public:                                                          \
  static const CRuntimeClass class##CLASS;                        \
  const CRuntimeClass* GetRuntimeClass() const override {         \
    return &class##CLASS;                                         \
  }                                                               \
  static std::unique_ptr<CObject> CreateObject() {                \
    return std::make_unique<CLASS>();                             \
  }

// In the class's source file.
#define IMPLEMENT_DYNCREATE(CLASS, BASE)                                              \
  const CRuntimeClass CLASS::class##CLASS = {#CLASS, &BASE::class##BASE,             \
                                             &CLASS::CreateObject};                  \
  static const CRuntimeClassRegistration registration##CLASS(&CLASS::class##CLASS);
