/*
 * Maps dialog tabs to help topics and opens help in two ways: whole topics through the host,
 * popups on controls through the HTML help viewer.
 */
#include "host/help_topics.h"

#include <vector>

#include "cad/ads.h"
#include "ui/help.h"

namespace zelvant {

const char* ConfigHelpTopic(int tabIndex) {
  switch (tabIndex) {
    case 0: return "html/zelvant1111";
    case 1: return "html/zelvant1112";
    case 2: return "html/zelvant1113";
    default: return "html/zelvant1110";
  }
}

int OpenHelpTopic(const std::string& helpFile, const char* topic) {
  // The host gets texts of its own that stay valid for the call.
  std::vector<char> file(helpFile.begin(), helpFile.end());
  // The range copied from a string leaves out its terminator, so it is added by hand for the C
  // call.
  file.push_back('\0');
  // A std::string must not be built from a null pointer, so a null topic becomes the empty text.
  std::string topicText = topic ? topic : "";
  std::vector<char> topicCopy(topicText.begin(), topicText.end());
  topicCopy.push_back('\0');
  return acedHelp(file.data(), topicCopy.data(), 0);
}

bool IsControlHelpRequest(const HELPINFO& info) {
  return info.iContextType == HELPINFO_WINDOW && info.hItemHandle != nullptr && info.iCtrlId != 0;
}

bool ShowControlHelp(const std::string& helpFile, const HELPINFO& info, const uint32_t* pairs) {
  // Past this point `hItemHandle` is known to be non-null and the context to be a control.
  if (!IsControlHelpRequest(info)) return false;
  const std::string address = helpFile + "::/html/toppics.txt";
  return ui::HtmlHelp(info.hItemHandle, address, ui::HH_TP_HELP_WM_HELP, pairs) != nullptr;
}

}  // namespace zelvant
