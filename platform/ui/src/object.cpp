/*
 * Implements run-time class lookup in the style of MFC: descriptors form a chain through
 * baseClass, and registration objects enter them in a list from which objects can be created by
 * name.
 */
#include "ui/object.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<const CRuntimeClass*>& Registered() {
  // Built on first use, so registrations made during static initialisation find it whatever the
  // order of the source files.
  static std::vector<const CRuntimeClass*> classes;
  return classes;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // Compares addresses, not names. A class counts as derived from itself, and a null base gives
  // false.
  for (const CRuntimeClass* cls = this; cls != nullptr; cls = cls->baseClass) {
    if (cls == base) return true;
  }
  return false;
}

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const {
  // A class without a factory, such as CObject itself, yields nullptr.
  return factory ? factory() : nullptr;
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& className) {
  // The newest registration wins, as a module loaded later overrides an older one.
  const auto& classes = Registered();
  for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
    if (className == (*it)->className) return *it;
  }
  return nullptr;
}

std::unique_ptr<CObject> CRuntimeClass::CreateObject(const std::string& className) {
  const CRuntimeClass* cls = FromName(className);
  return cls ? cls->CreateObject() : nullptr;
}

CRuntimeClassRegistration::CRuntimeClassRegistration(const CRuntimeClass* cls) : class_(cls) {
  Registered().push_back(cls);
}

CRuntimeClassRegistration::~CRuntimeClassRegistration() {
  auto& classes = Registered();
  const auto found = std::find(classes.begin(), classes.end(), class_);
  if (found != classes.end()) classes.erase(found);
}
