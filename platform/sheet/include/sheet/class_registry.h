#pragma once
// The registry of automation classes: a class is found by its program identifier
// ("Excel.Application") or by its class identifier, and an instance is created in one of
// the server kinds the class is registered for. A program identifier registered again
// takes the new class, so that another server can take the place of the first.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/automation.h"

namespace sheet {

// A 128-bit class identifier, written "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
struct ClassId {
  std::array<uint8_t, 16> bytes{};
  auto operator<=>(const ClassId&) const = default;

  // Reads the braced form (hex digits of either case); nothing for any other text.
  static std::optional<ClassId> Parse(std::string_view text);
  // The braced form in capital hex digits.
  std::string ToString() const;
};

// Server kinds, combined as the creation context (23 asks for any kind).
namespace server_kind {
inline constexpr uint32_t kInprocServer = 0x1;
inline constexpr uint32_t kInprocHandler = 0x2;
inline constexpr uint32_t kLocalServer = 0x4;
inline constexpr uint32_t kRemoteServer = 0x10;
inline constexpr uint32_t kAny = kInprocServer | kInprocHandler | kLocalServer | kRemoteServer;
}  // namespace server_kind

struct ClassRegistration {
  ClassId classId;
  std::string programId;
  uint32_t serverKinds = server_kind::kInprocServer;
  // Makes a new instance and puts it into its running state; returns its result code.
  std::function<HResult(Ref<Dispatch>& instance)> create;
};

class ClassRegistry {
 public:
  // The registry of this process.
  static ClassRegistry& Instance();

  // Registers (or replaces) the class and points its program identifier at it.
  void Register(ClassRegistration registration);
  // Removes the class and its program identifier; false when it was not registered.
  bool Unregister(const ClassId& classId);

  // Finds the class of `identifier`: a text starting with "{" is read as a class
  // identifier, any other as a program identifier (compared without regard to case).
  // kInvalidClassString when there is no such class or the braced form is malformed.
  HResult ClassIdFromText(std::string_view identifier, ClassId& classId) const;

  // Creates an instance of the class in one of the kinds in `context`.
  // kClassNotRegistered when the class is unknown or has none of those kinds.
  HResult CreateInstance(const ClassId& classId, uint32_t context, Ref<Dispatch>& instance) const;

 private:
  mutable std::mutex mutex_;
  std::map<ClassId, ClassRegistration> classes_;
  std::map<std::string, ClassId> programIds_;  // folded program id -> class
};

}  // namespace sheet
