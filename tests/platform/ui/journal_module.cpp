// A module for the host that shows the test dialog on the command UIDIALOG, so that a
// journal replayed by cadhost drives a framework dialog as a user would.
#include <string>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/linker.h"
#include "ui/controls.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/resources.h"

namespace {

// Set when the module loads, used by each ShowDialog and given back at unload.
ui::ModuleHandle g_resources;

class JournalDialog : public CAcUiDialog {
 public:
  JournalDialog() : CAcUiDialog(100) {
    // Control 1006 opens the message box; answer stays 0 if it is never clicked.
    BindCommand(1006, [this] {
      answer = MessageBoxFor(this, "Weiter?", "Test", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    });
  }
  bool OnInitDialog() override {
    // The entries go in before the base class call, which in MFC runs the first data exchange, so
    // DDX_CBString meets a filled list.
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(1004));
    for (const char* s : {"eins", "zwei"}) list->AddString(s);
    return CAcUiDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 1001, name);
    // Follows the DDX_Text of the same field, since a DDV check applies to the control exchanged
    // last.
    DDV_MaxChars(pDX, name, 4);
    DDX_Check(pDX, 1003, flag);
    DDX_CBString(pDX, 1004, choice);
  }
  std::string name, choice;
  int32_t flag = 0;
  int answer = 0;
};

void ShowDialog() {
  // Declared before the dialog so that it outlives it.
  ui::ResourceOverride resources(g_resources);
  JournalDialog dialog;
  int result = dialog.DoModal();
  // Printed after a cancel too, with result 2; the journals match this line with @expect-line.
  acutPrintf("\nErgebnis %d Name %s Schalter %d Wahl %s Antwort %d\n", result, dialog.name.c_str(),
             dialog.flag, dialog.choice.c_str(), dialog.answer);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(
    AcRx::AppMsgCode message, void*) {
  if (message == AcRx::kInitAppMsg) {
    std::string error;
    g_resources = ui::RegisterResourceModule(UI_TEST_RESOURCE_SCRIPT, error);
    // Without its resources the module refuses to load and registers no command.
    if (!g_resources) return AcRx::kRetError;
    acedRegCmds()->addCommand("UITEST", "UIDIALOG", "UIDIALOG", ACRX_CMD::kModal, &ShowDialog);
  } else if (message == AcRx::kUnloadAppMsg) {
    // The command goes first, as it needs the resources released next.
    acedRegCmds()->removeGroup("UITEST");
    ui::UnregisterResourceModule(g_resources);
  }
  return AcRx::kRetOK;
}

CAD_IMPLEMENT_API_VERSION()
