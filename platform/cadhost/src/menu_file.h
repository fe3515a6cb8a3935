#pragma once
// Menu files (.mns) as the host reads them: the pull-down menus of their ***POP sections,
// each with its title (the first item line) and its items: a label in brackets, optionally
// after a name tag, followed by the command macro. "[--]" is a separator, "[->Label]"
// opens a submenu and "[<-Label]" is the last item of one ("[<-<-" closes two), a label
// beginning with "~" is shown disabled. Comments ("//") and the other sections are passed
// over; a file that is not UTF-8 is read as Latin-1.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost {

struct MenuItem {
  std::string label;  // with '&' marking the access key
  std::string macro;  // "^C^CREX"
  bool separator = false;
  bool disabled = false;
  std::vector<MenuItem> children;  // a submenu when not empty
};

struct PullDownMenu {
  std::string title;
  std::vector<MenuItem> items;
};

std::vector<PullDownMenu> ParseMenuText(std::string_view text);
// nullopt when the file cannot be read.
std::optional<std::vector<PullDownMenu>> ReadMenuFile(const std::string& path);

// What running a macro types: how many cancels come first ("^C" each), then the lines,
// each ended by ';' (the end of the macro ends the last one).
struct MacroSteps {
  int cancels = 0;
  std::vector<std::string> lines;
};
MacroSteps ParseMacro(std::string_view macro);

}  // namespace cadhost
