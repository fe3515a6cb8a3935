/*
 * Keeps the map from class identifiers to creation functions, and a second map from case-folded
 * program identifiers to class identifiers. A client turns its text into a ClassId with
 * ClassIdFromText and passes that to CreateInstance. One mutex guards both maps during lookups and
 * changes, but it is not held while an instance is being created.
 */
#include "sheet/class_registry.h"

#include <cstdio>

#include "os/text.h"

namespace sheet {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Byte positions of the hex pairs in "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
constexpr int kPairStarts[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
constexpr int kDashes[4] = {9, 14, 19, 24};
constexpr size_t kBracedLength = 38;

}  // namespace

std::optional<ClassId> ClassId::Parse(std::string_view text) {
  if (text.size() != kBracedLength || text.front() != '{' || text.back() != '}') {
    return std::nullopt;
  }
  for (int dash : kDashes) {
    if (text[dash] != '-') return std::nullopt;
  }
  ClassId id;
  for (int i = 0; i < 16; ++i) {
    const int high = HexValue(text[kPairStarts[i]]);
    const int low = HexValue(text[kPairStarts[i] + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit of a pair is the high half: "7F" gives 7 * 16 + 15 = 127.
    id.bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return id;
}

std::string ClassId::ToString() const {
  std::string text(kBracedLength, '-');
  text.front() = '{';
  text.back() = '}';
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    text[kPairStarts[i]] = kDigits[bytes[i] >> 4];
    text[kPairStarts[i] + 1] = kDigits[bytes[i] & 0xF];
  }
  return text;
}

ClassRegistry& ClassRegistry::Instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::Register(ClassRegistration registration) {
  std::lock_guard lock(mutex_);
  const ClassId id = registration.classId;
  if (!registration.programId.empty()) {
    programIds_[os::FoldCase(registration.programId)] = id;
  }
  // The move comes last because it empties the registration, whose program identifier is still
  // read above.
  classes_[id] = std::move(registration);
}

bool ClassRegistry::Unregister(const ClassId& classId) {
  std::lock_guard lock(mutex_);
  const auto found = classes_.find(classId);
  if (found == classes_.end()) return false;
  const auto name = programIds_.find(os::FoldCase(found->second.programId));
  // The name may have been registered again for another class since; it then belongs to that class
  // and stays.
  if (name != programIds_.end() && name->second == classId) programIds_.erase(name);
  classes_.erase(found);
  return true;
}

HResult ClassRegistry::ClassIdFromText(std::string_view identifier, ClassId& classId) const {
  // The braced form is decoded without a look into the maps, so an unregistered class shows up
  // only in CreateInstance.
  if (!identifier.empty() && identifier.front() == '{') {
    const auto parsed = ClassId::Parse(identifier);
    if (!parsed) return hr::kInvalidClassString;
    classId = *parsed;
    return hr::kOk;
  }
  std::lock_guard lock(mutex_);
  const auto found = programIds_.find(os::FoldCase(identifier));
  if (found == programIds_.end()) return hr::kInvalidClassString;
  classId = found->second;
  return hr::kOk;
}

HResult ClassRegistry::CreateInstance(const ClassId& classId, uint32_t context,
                                      Ref<Dispatch>& instance) const {
  instance.Reset();
  // The function is copied under the lock and called after its release: the mutex is not
  // recursive, so a creation function that used the registry itself would otherwise deadlock.
  std::function<HResult(Ref<Dispatch>&)> create;
  {
    std::lock_guard lock(mutex_);
    const auto found = classes_.find(classId);
    if (found == classes_.end() || (found->second.serverKinds & context) == 0) {
      return hr::kClassNotRegistered;
    }
    create = found->second.create;
  }
  if (!create) return hr::kClassNotRegistered;
  const HResult code = create(instance);
  // Drops whatever a failed creation left behind, so the caller gets an empty Ref with every
  // failure code.
  if (Failed(code)) {
    instance.Reset();
    return code;
  }
  return instance ? hr::kOk : hr::kNoInterface;
}

}  // namespace sheet
