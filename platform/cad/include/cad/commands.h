#pragma once
// The command stack: commands in named groups, each with a global (language-independent)
// and a local name. Lookup ignores letter case; a leading underscore asks for the global name.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/rx.h"

using AcRxFunctionPtr = void (*)();

namespace ACRX_CMD {
enum Flags : int32_t { kModal = 0, kTransparent = 1, kUsePickSet = 2, kRedraw = 4 };
}

class CAD_API AcEdCommand {
 public:
  std::string group;
  std::string globalName;
  std::string localName;
  int32_t flags = 0;
  AcRxFunctionPtr function = nullptr;  // a module's handler
  std::function<void()> hostFunction;  // a host command
  void* module = nullptr;              // the module that registered it (nullptr: the host)
  void run() const;
};

class CAD_API AcEdCommandStack : public AcRxObject {
  CAD_RX_DECLARE(AcEdCommandStack)
 public:
  AcEdCommandStack();
  ~AcEdCommandStack() override;

  // Adds a command to `group`. Fails with eDuplicateKey when the group already has a
  // command of that global or local name. The context, function code and resource
  // arguments are accepted for the caller's sake and not used by this host.
  Acad::ErrorStatus addCommand(const char* group, const char* globalName, const char* localName,
                               int32_t flags, AcRxFunctionPtr function,
                               void* uiContext = nullptr, int fcode = -1,
                               void* resourceHandle = nullptr, AcEdCommand** command = nullptr);
  // A host command (group "CADHOST").
  Acad::ErrorStatus addHostCommand(const char* globalName, const char* localName,
                                   std::function<void()> function);
  // Removes a group and all its commands; eKeyNotFound when there is none.
  Acad::ErrorStatus removeGroup(const char* group);
  Acad::ErrorStatus removeCmd(const char* group, const char* globalName);

  // Finds a command by what the user typed: "_NAME" looks among global names only; a name
  // without underscore among local names first, then global names. Case is ignored.
  const AcEdCommand* lookup(const std::string& typed) const;
  const AcEdCommand* lookupGlobal(const std::string& name) const;
  const AcEdCommand* lookupLocal(const std::string& name) const;
  std::vector<std::string> groups() const;
  std::vector<const AcEdCommand*> commands(const std::string& group) const;

 private:
  std::vector<std::unique_ptr<AcEdCommand>> commands_;  // in order of addition
};

CAD_API AcEdCommandStack* acedRegCmds();
