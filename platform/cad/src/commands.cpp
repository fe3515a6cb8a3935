/*
 * Keeps the registry of commands that modules and the host offer, and runs them. acedRegCmds gives
 * out one stack for the whole process, which owns its commands in order of registration. Lookups
 * by name walk that list backwards and hand out plain pointers, which stay good until the command
 * is removed. A module's command remembers the module that was current when it was added, and
 * run() makes that module current again around the call.
 */
#include "cad/commands.h"

#include <algorithm>

#include "cad/linker.h"
#include "os/text.h"

CAD_RX_DEFINE(AcEdCommandStack, AcRxObject, "", nullptr)

void AcEdCommand::run() const {
  // A module's command runs as that module, so that acedGetAppName names it.
  AcRxDynamicLinker* linker = acrxDynamicLinker();
  // Remembered so that a command started from within another gives the outer one its module back.
  void* previous = linker->currentModule();
  if (module != nullptr) linker->setCurrentModule(module);
  if (function != nullptr) function();
  else if (hostFunction) hostFunction();
  linker->setCurrentModule(previous);
}

AcEdCommandStack::AcEdCommandStack() = default;
AcEdCommandStack::~AcEdCommandStack() = default;

Acad::ErrorStatus AcEdCommandStack::addCommand(const char* group, const char* globalName,
                                               const char* localName, int32_t flags,
                                               AcRxFunctionPtr function, void*, int, void*,
                                               AcEdCommand** command) {
  // The null tests come first, because the tests for empty names dereference the pointers.
  if (group == nullptr || globalName == nullptr || localName == nullptr || function == nullptr ||
      *group == '\0' || *globalName == '\0' || *localName == '\0') {
    return Acad::eInvalidInput;
  }
  for (const auto& existing : commands_) {
    // Names need to be unique only within a group, ignoring case. A second LINE in the same group
    // is refused, while one in another group is accepted and, being newer, is found first.
    if (!os::EqualsNoCase(existing->group, group)) continue;
    if (os::EqualsNoCase(existing->globalName, globalName) ||
        os::EqualsNoCase(existing->localName, localName)) {
      return Acad::eDuplicateKey;
    }
  }
  auto added = std::make_unique<AcEdCommand>();
  added->group = group;
  added->globalName = globalName;
  added->localName = localName;
  added->flags = flags;
  added->function = function;
  // The owner is whatever module the linker has as current now, so a module's commands must be
  // registered while it is current.
  added->module = acrxDynamicLinker()->currentModule();
  // Taken before the move below empties `added`. The command itself stays at its heap address when
  // the vector grows.
  if (command != nullptr) *command = added.get();
  commands_.push_back(std::move(added));
  return Acad::eOk;
}

// Unlike addCommand, this makes no duplicate test: registering a name again adds a newer entry
// that hides the older one from lookups. The names must not be null.
Acad::ErrorStatus AcEdCommandStack::addHostCommand(const char* globalName, const char* localName,
                                                   std::function<void()> function) {
  auto added = std::make_unique<AcEdCommand>();
  added->group = "CADHOST";
  added->globalName = globalName;
  added->localName = localName;
  added->hostFunction = std::move(function);
  commands_.push_back(std::move(added));
  return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const char* group) {
  if (group == nullptr) return Acad::eInvalidInput;
  const std::string groupName(group);  // may be the name of a command erased here
  const auto before = commands_.size();
  std::erase_if(commands_, [&](const auto& command) {
    return os::EqualsNoCase(command->group, groupName);
  });
  // An unchanged size means that nothing matched.
  return commands_.size() == before ? Acad::eKeyNotFound : Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const char* group, const char* globalName) {
  if (group == nullptr || globalName == nullptr) return Acad::eInvalidInput;
  // Copies: the names may be those of a command that the erasing destroys (the linker
  // passes the names of the commands it removes).
  const std::string groupName(group), name(globalName);
  const auto before = commands_.size();
  // Matches the global name, not the local one. Pointers to the erased command obtained earlier
  // from lookups or addCommand dangle afterwards.
  std::erase_if(commands_, [&](const auto& command) {
    return os::EqualsNoCase(command->group, groupName) &&
           os::EqualsNoCase(command->globalName, name);
  });
  return commands_.size() == before ? Acad::eKeyNotFound : Acad::eOk;
}

// The newest registration of a name wins, as a module's command overrides the host's.
const AcEdCommand* AcEdCommandStack::lookupGlobal(const std::string& name) const {
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (os::EqualsNoCase((*it)->globalName, name)) return it->get();
  }
  return nullptr;
}

const AcEdCommand* AcEdCommandStack::lookupLocal(const std::string& name) const {
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (os::EqualsNoCase((*it)->localName, name)) return it->get();
  }
  return nullptr;
}

// Resolves a name as typed. A leading underscore asks for the global name only, so "_LINE"
// searches for LINE among the global names, and a lone "_" finds nothing.
const AcEdCommand* AcEdCommandStack::lookup(const std::string& typed) const {
  if (typed.empty()) return nullptr;
  if (typed[0] == '_') return typed.size() > 1 ? lookupGlobal(typed.substr(1)) : nullptr;
  // A local name wins over a global one, even when the command with the matching global name was
  // registered later.
  if (const AcEdCommand* local = lookupLocal(typed)) return local;
  return lookupGlobal(typed);
}

std::vector<std::string> AcEdCommandStack::groups() const {
  std::vector<std::string> names;
  for (const auto& command : commands_) {
    // Keeps the groups in the order of their first registration.
    if (std::find(names.begin(), names.end(), command->group) == names.end()) {
      names.push_back(command->group);
    }
  }
  return names;
}

// The pointers still belong to the stack; removing a command invalidates its entry in the result.
std::vector<const AcEdCommand*> AcEdCommandStack::commands(const std::string& group) const {
  std::vector<const AcEdCommand*> found;
  for (const auto& command : commands_) {
    if (os::EqualsNoCase(command->group, group)) found.push_back(command.get());
  }
  return found;
}

AcEdCommandStack* acedRegCmds() {
  static AcEdCommandStack stack;
  return &stack;
}
