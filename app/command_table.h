#pragma once
// The module's commands and their handlers.

#include <string>

class AcEdCommandStack;

// A table of host commands, added to the command stack under a group name.
class CCommandTable {
 public:
  virtual ~CCommandTable() = default;
  virtual void AddCommands(AcEdCommandStack* stack, const std::string& group);
};

// The module's four commands: ZELVANT, REX, About, REXKONFIG.
class CExportCommands : public CCommandTable {
 public:
  void AddCommands(AcEdCommandStack* stack, const std::string& group) override;
};

// "Zelvant Optionen [Export/Konfiguration]": runs the export or the configuration.
void OptionsCommand();
void ExportCommand();
void AboutCommand();
void ConfigureCommand();
