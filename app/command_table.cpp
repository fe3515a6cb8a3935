/*
 * Registers the module's commands with the host and holds their handlers. The options command asks
 * for a keyword and then calls the same handlers that the direct commands run. The export and
 * configuration handlers pass on to the one application object and do nothing while there is none.
 */
#include "app/command_table.h"

#include <cstdio>

#include "app/export_app.h"
#include "app/keywords.h"
#include "cad/commands.h"

void CCommandTable::AddCommands(AcEdCommandStack*, const std::string&) {}

void CExportCommands::AddCommands(AcEdCommandStack* stack, const std::string& group) {
  if (stack == nullptr) return;
  const char* name = group.c_str();
  stack->addCommand(name, "WKZELVANT", "ZELVANT", ACRX_CMD::kModal, OptionsCommand);
  stack->addCommand(name, "WKREX", "REX", ACRX_CMD::kModal, ExportCommand);
  stack->addCommand(name, "About", "About", ACRX_CMD::kModal, AboutCommand);
  stack->addCommand(name, "WKREXKONFIG", "REXKONFIG", ACRX_CMD::kModal, ConfigureCommand);
}

void OptionsCommand() {
  CKeywordList keywords;
  keywords.Add("Export", "REX", true, true);
  keywords.Add("Konfiguration", "REXKONFIG", true, true);

  char message[1024];
  std::snprintf(message, sizeof message, "Zelvant Optionen %s", keywords.OptionText().c_str());
  CKeywordPrompt prompt(message, keywords.KeywordListText());
  if (prompt.Ask() != 3) return;

  // The case numbers follow the order of the Add calls above: the answer REXKONFIG gives 1.
  // Reordering the keywords means reordering the cases.
  switch (keywords.FindGlobal(prompt.Answer())) {
    case 0:
      ExportCommand();
      break;
    case 1:
      ConfigureCommand();
      break;
    default:
      break;
  }
}

void ExportCommand() {
  if (CExportApp* app = GetExportApp()) app->RunExport();
}

void AboutCommand() {}

void ConfigureCommand() {
  if (CExportApp* app = GetExportApp()) app->Configure();
}
