#pragma once
// The batch export: the export run that the wizard's finish page drives, on the working
// drawing, with no window and no pause between lines. The zelvant-export program runs one
// headless host per drawing and answers this command's two prompts from a journal.
//
// REXBATCH asks for the configuration file ("Konfigurationsdatei <Dialogdaten>: "; Enter
// takes the settings from the dialog data store, as the wizard does) and for the target
// workbook ("Excel-Datei <NAME>: "; Enter takes the name that the wizard's first page
// proposes). It reads the title block as the export command does, replaces an existing
// target without asking, and prints how it ended as its last line:
//   "N Einträge wurden erfolgreich exportiert" when the workbook was written, else
//   "Export fehlgeschlagen: TARGET wurde nicht geschrieben." after the reason.
// A drawing without BOM is refused before anything is written. Escape at a prompt ends the
// command silently.

#include <string>

#include "app/command_table.h"

// The batch command's group, apart from the module's own four commands.
inline constexpr const char* kBatchCommandGroup = "zelvant_batch";

// Adds WKREXBATCH / REXBATCH to `group` (the module adds it to kBatchCommandGroup).
class CBatchCommands : public CCommandTable {
 public:
  void AddCommands(AcEdCommandStack* stack, const std::string& group) override;
};

void BatchExportCommand();
