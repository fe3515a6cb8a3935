/*
 * Turns the bytes of a menu file into a tree of pull-down menus, and a menu macro into the lines
 * to type. The text is decoded, cut into trimmed lines and sorted by its section headers; the
 * lines of the pull-down sections go to one parser object, which keeps its place in the tree from
 * line to line. That parser must be started for a pull-down before it gets the lines of it. Going
 * beyond a limit fails the whole text with a German reason, and no partial menus are returned.
 */
#include "menu_file.h"

#include <cctype>
#include <cstring>

#include "os/text.h"
#include "os/whole_file.h"

namespace cadhost {
namespace {

// The result points into the storage behind `text` and is valid only as long as that is.
std::string_view Trim(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

struct ItemLine {
  bool hasLabel = false;
  std::string label;
  std::string macro;
};

// "ID_Name   [Label]macro" or "[Label]macro"; a line without brackets has no label.
ItemLine SplitItem(std::string_view line) {
  ItemLine item;
  // The label runs from the first '[' to the first ']' after it, so later brackets stay in the
  // macro: "ID_A [Kreis]x[1]" gives label "Kreis" and macro "x[1]". A '[' that is never closed
  // counts as no label.
  const size_t open = line.find('[');
  const size_t close = open == std::string_view::npos ? open : line.find(']', open);
  if (close == std::string_view::npos) {
    item.macro = std::string(Trim(line));
    return item;
  }
  item.hasLabel = true;
  item.label = std::string(line.substr(open + 1, close - open - 1));
  item.macro = std::string(Trim(line.substr(close + 1)));
  return item;
}

// stack_ holds the item lists that are open, the pull-down's own at the bottom and the innermost
// submenu on top. Its pointers lead into vectors that may reallocate; this holds up because items
// are added only to the top list, when no pointer into that list's elements is on the stack.
class PopParser {
 public:
  explicit PopParser(std::vector<PullDownMenu>& menus) : menus_(menus) {}

  bool Start() {
    if (menus_.size() >= kMaxPullDowns) {
      return Refuse("sie hat mehr als " + std::to_string(kMaxPullDowns) + " Pull-down-Menüs");
    }
    menus_.emplace_back();
    // Growing menus_ may move the earlier menus, so every old pointer is dropped here; this also
    // ends submenus the previous pull-down left open.
    stack_.assign(1, &menus_.back().items);
    titled_ = false;
    return true;
  }

  bool Line(std::string_view line) {
    if (menus_.empty()) return true;
    ItemLine item = SplitItem(line);
    if (!item.hasLabel) return true;  // a name line ("**NAME") or a macro without an item
    if (!titled_) {
      menus_.back().title = item.label;
      titled_ = true;
      return true;
    }
    // Counted over all pull-downs, as Start does not reset it; separators count, titles do not.
    if (++items_ > kMaxMenuItems) {
      return Refuse("sie hat mehr als " + std::to_string(kMaxMenuItems) + " Menüeinträge");
    }
    MenuItem added;
    std::string_view marks = item.label;
    size_t closes = 0;
    const bool opens = marks.starts_with("->");
    if (opens) marks.remove_prefix(2);
    // "<-<-Ende" gives closes = 2 and the label "Ende"; "<---" closes one submenu with a
    // separator.
    while (marks.starts_with("<-")) {
      ++closes;
      marks.remove_prefix(2);
    }
    std::string label(marks);
    if (label == "--") {
      added.separator = true;
    } else {
      if (!label.empty() && label[0] == '~') {
        added.disabled = true;
        label.erase(0, 1);
      }
      added.label = label;
      added.macro = item.macro;
    }
    std::vector<MenuItem>* into = stack_.back();
    into->push_back(std::move(added));
    if (opens) {
      // The pull-down's own list is one entry, so size 9 means eight open submenus and a ninth is
      // refused.
      if (stack_.size() > static_cast<size_t>(kMaxMenuDepth)) {
        return Refuse("ihre Untermenüs sind tiefer als " + std::to_string(kMaxMenuDepth) +
                      " Ebenen verschachtelt");
      }
      stack_.push_back(&into->back().children);
    }
    // Closing comes after the item was added, so that it lands in the submenu it ends. Surplus
    // "<-" marks stop at the pull-down's own list, which keeps stack_.back() valid.
    for (size_t i = 0; i < closes && stack_.size() > 1; ++i) stack_.pop_back();
    return true;
  }

  const std::string& reason() const { return reason_; }

 private:
  bool Refuse(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  std::vector<PullDownMenu>& menus_;
  std::vector<std::vector<MenuItem>*> stack_;
  bool titled_ = false;
  size_t items_ = 0;
  std::string reason_;
};

}  // namespace

std::optional<std::vector<PullDownMenu>> ParseMenuText(std::string_view bytes, std::string& reason) {
  // One decoder for every text file; what is then no UTF-8 was written in the Windows code
  // page, as menu files of the host were.
  std::string text = os::DecodeTextFile(bytes);
  if (!os::IsValidUtf8(text)) text = os::FromWindows1252(text);
  std::vector<PullDownMenu> menus;
  PopParser pop(menus);
  bool inPop = false;
  bool fits = true;
  os::ForEachLine(text, [&](std::string_view raw) {
    std::string_view line = Trim(raw);
    if (line.empty() || line.rfind("//", 0) == 0) return true;
    if (line.rfind("***", 0) == 0) {
      std::string section(line.substr(3));
      for (char& c : section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // "***pop1" starts a pull-down; "***POP" without a digit, like any other section, ends the
      // current one.
      inPop = section.rfind("POP", 0) == 0 && section.size() > 3 &&
              std::isdigit(static_cast<unsigned char>(section[3]));
      if (inPop) fits = pop.Start();
    } else if (inPop) {
      fits = pop.Line(line);
    }
    return fits;
  });
  if (!fits) {
    reason = pop.reason();
    return std::nullopt;
  }
  // A menu without a title or items adds nothing to the menu bar.
  std::erase_if(menus, [](const PullDownMenu& menu) { return menu.title.empty(); });
  return menus;
}

std::optional<std::vector<PullDownMenu>> ReadMenuFile(const std::string& path,
                                                      MenuFileFailure& failure) {
  std::string bytes;
  int error = 0;
  // `error` is used only for the two cases that break out of the switch; the others return with a
  // text of their own.
  switch (os::ReadWholeFile(path, kMaxMenuFileSize, os::FileKinds::RegularOnly, bytes, &error)) {
    case os::WholeFileRefusal::None:
      return ParseMenuText(bytes, failure.reason);
    case os::WholeFileRefusal::Missing:
      failure.missing = true;
      failure.reason = "nicht gefunden";
      return std::nullopt;
    case os::WholeFileRefusal::Folder:
    case os::WholeFileRefusal::NotRegular:
      failure.reason = "sie ist keine gewöhnliche Datei";
      return std::nullopt;
    case os::WholeFileRefusal::TooLarge:
      failure.reason = "sie ist größer als " + std::to_string(kMaxMenuFileSize >> 20) + " MiB";
      return std::nullopt;
    case os::WholeFileRefusal::CannotOpen:
    case os::WholeFileRefusal::Unreadable:
      break;
  }
  failure.reason = std::string("sie kann nicht gelesen werden (") + std::strerror(error) + ")";
  return std::nullopt;
}

// "^C^C_PLOT;;A4" gives two cancels and the lines "_PLOT", "" and "A4": an empty line in the
// middle is kept. A "^C" after the leading ones is ordinary text.
MacroSteps ParseMacro(std::string_view macro) {
  MacroSteps steps;
  while (macro.size() >= 2 && macro[0] == '^' && (macro[1] == 'C' || macro[1] == 'c')) {
    ++steps.cancels;
    macro.remove_prefix(2);
  }
  std::string line;
  for (const char c : macro) {
    if (c == ';') {
      steps.lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // "REX" and "REX;" therefore give the same single line.
  if (!line.empty()) steps.lines.push_back(line);
  return steps;
}

}  // namespace cadhost
