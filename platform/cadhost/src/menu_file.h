#pragma once
// Menu files (.mns) as the host reads them: the pull-down menus of their ***POP sections,
// each with its title (the first item line) and its items: a label in brackets, optionally
// after a name tag, followed by the command macro. "[--]" is a separator, "[->Label]"
// opens a submenu and "[<-Label]" is the last item of one ("[<-<-" closes two), a label
// beginning with "~" is shown disabled. Comments ("//") and the other sections are passed
// over. The file is decoded as every text file of the host is (UTF-8 with or without a
// byte-order mark, UTF-16 with a byte-order mark or recognised by its zero bytes); a file
// that is no UTF-8 then is read in the Windows code page 1252.
//
// A menu file is bounded as a real menu is: at most kMaxMenuFileSize bytes, kMaxPullDowns
// pull-down menus, kMaxMenuItems items in all and kMaxMenuDepth levels of submenus. A file
// beyond any of them is refused whole, with the reason; so every walk over a menu's items
// (building the menu bar, destroying the items) is at most that deep.

#include <cstddef>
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

inline constexpr size_t kMaxMenuFileSize = size_t{16} << 20;
inline constexpr size_t kMaxPullDowns = 100;
inline constexpr size_t kMaxMenuItems = 10000;
inline constexpr int kMaxMenuDepth = 8;  // submenus within a pull-down menu

// The menus of a menu file's bytes, or nullopt with `reason` (German, for "Menüdatei X kann
// nicht geladen werden: REASON.") when the text is beyond a limit.
std::optional<std::vector<PullDownMenu>> ParseMenuText(std::string_view bytes, std::string& reason);

// Reads and parses a menu file; nullopt with `reason` when it is missing ("nicht gefunden"),
// no regular file, unreadable, larger than kMaxMenuFileSize (not read then) or refused by
// ParseMenuText.
struct MenuFileFailure {
  bool missing = false;  // there is no such file
  std::string reason;
};
std::optional<std::vector<PullDownMenu>> ReadMenuFile(const std::string& path,
                                                      MenuFileFailure& failure);

// What running a macro types: how many cancels come first ("^C" each), then the lines,
// each ended by ';' (the end of the macro ends the last one).
struct MacroSteps {
  int cancels = 0;
  std::vector<std::string> lines;
};
MacroSteps ParseMacro(std::string_view macro);

}  // namespace cadhost
