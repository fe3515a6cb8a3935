#include "menu_file.h"

#include <fstream>
#include <sstream>

namespace cadhost {
namespace {

std::string_view Trim(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct ItemLine {
  bool hasLabel = false;
  std::string label;
  std::string macro;
};

// "ID_Name   [Label]macro" or "[Label]macro"; a line without brackets has no label.
ItemLine SplitItem(std::string_view line) {
  ItemLine item;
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

class PopParser {
 public:
  explicit PopParser(std::vector<PullDownMenu>& menus) : menus_(menus) {}

  void Start() {
    menus_.emplace_back();
    stack_.assign(1, &menus_.back().items);
    titled_ = false;
  }

  void Line(std::string_view line) {
    if (menus_.empty()) return;
    ItemLine item = SplitItem(line);
    if (!item.hasLabel) return;  // a name line ("**NAME") or a macro without an item
    if (!titled_) {
      menus_.back().title = item.label;
      titled_ = true;
      return;
    }
    MenuItem added;
    std::string label = item.label;
    int closes = 0;
    bool opens = false;
    if (label.rfind("->", 0) == 0) {
      opens = true;
      label.erase(0, 2);
    }
    while (label.rfind("<-", 0) == 0) {
      ++closes;
      label.erase(0, 2);
    }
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
    if (opens) stack_.push_back(&into->back().children);
    for (int i = 0; i < closes && stack_.size() > 1; ++i) stack_.pop_back();
  }

 private:
  std::vector<PullDownMenu>& menus_;
  std::vector<std::vector<MenuItem>*> stack_;
  bool titled_ = false;
};

}  // namespace

std::vector<PullDownMenu> ParseMenuText(std::string_view input) {
  const std::string text = IsUtf8(input) ? std::string(input) : Latin1ToUtf8(input);
  std::vector<PullDownMenu> menus;
  PopParser pop(menus);
  bool inPop = false;
  std::istringstream lines(text);
  std::string raw;
  while (std::getline(lines, raw)) {
    std::string_view line = Trim(raw);
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    if (line.rfind("***", 0) == 0) {
      std::string section(line.substr(3));
      for (char& c : section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      inPop = section.rfind("POP", 0) == 0 && section.size() > 3 &&
              std::isdigit(static_cast<unsigned char>(section[3]));
      if (inPop) pop.Start();
      continue;
    }
    if (inPop) pop.Line(line);
  }
  // A menu without a title or items adds nothing to the menu bar.
  std::erase_if(menus, [](const PullDownMenu& menu) { return menu.title.empty(); });
  return menus;
}

std::optional<std::vector<PullDownMenu>> ReadMenuFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return ParseMenuText(text.str());
}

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
  if (!line.empty()) steps.lines.push_back(line);
  return steps;
}

}  // namespace cadhost
