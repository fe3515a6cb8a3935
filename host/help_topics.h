#pragma once
// The module's help: whole topics through the host's help call, popup texts on controls
// from the help file's topic list.

#include <cstdint>
#include <string>

#include "ui/wnd.h"

namespace zelvant {

// The wizard's topic, shown from every page.
constexpr const char* kWizardHelpTopic = "html/zelvant1210";
// The configuration dialog's topic for the remembered tab: 0, 1, 2 give the topics of the
// three tabs, any other index the dialog's general topic.
const char* ConfigHelpTopic(int tabIndex);
// The help number of a control: 0x80000000 + template id * 65536 + control id.
constexpr uint32_t HelpNumber(int templateId, int controlId) {
  return 0x80000000u + static_cast<uint32_t>(templateId) * 65536u + static_cast<uint32_t>(controlId);
}

// Opens `topic` of `helpFile` through the host's help call (acedHelp, command 0) with
// copies of both texts. The result is the host's; callers do not examine it.
int OpenHelpTopic(const std::string& helpFile, const char* topic);

// The popup of a help request whose context is a control: the control's number from
// `pairs` ((control id, help number)..., ended by (0, 0)), its text from
// "<helpFile>::/html/toppics.txt". Returns whether the viewer showed a popup. For any other
// context nothing is shown and false is returned; the caller leaves such requests to the
// framework's default handling.
bool ShowControlHelp(const std::string& helpFile, const HELPINFO& info, const uint32_t* pairs);
bool IsControlHelpRequest(const HELPINFO& info);

}  // namespace zelvant
