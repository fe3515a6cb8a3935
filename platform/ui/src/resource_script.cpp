/*
 * Parses the text of a Windows resource script into dialogs, menus, strings, bitmaps and icons.
 * The Lexer first turns the whole text into tokens closed by an End token; the Parser then
 * descends through the statements, looking at the next token to choose the rule. There is no
 * preprocessor: lines starting with # are skipped, so ids must be numbers or one of the few names
 * in IdNames. An error is thrown as ParseError from any depth and becomes a message with its line
 * number in ParseResourceScript.
 */
#include "ui/resource_script.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

namespace ui {

// Returns the first match, so of several controls with the id -1 only the first is found. The
// pointer is valid until `controls` changes.
const ControlTemplate* DialogTemplate::Control(int controlId) const {
  for (const auto& c : controls) {
    if (c.id == controlId) return &c;
  }
  return nullptr;
}

namespace {

// `text` is filled for Text and Name and `number` for Number; the other kinds carry only their
// line.
struct Token {
  enum Kind { Number, Text, Name, Comma, Pipe, End } kind = End;
  std::string text;
  long long number = 0;
  int line = 0;
};

struct ParseError : std::runtime_error {
  // The message starts with the line, as in "12: expected ','".
  ParseError(int line, const std::string& what)
      : std::runtime_error(std::to_string(line) + ": " + what) {}
};

class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    while (true) {
      SkipBlanks();
      if (pos_ >= s_.size()) break;
      out.push_back(NextToken());
    }
    // The closing token is added even for an empty text, so the Parser has at least one token to
    // look at. It carries the last line, which an error such as a missing END then reports.
    Token end;
    end.line = line_;
    out.push_back(end);
    return out;
  }

 private:
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
        // Blanks leave the flag set, so an indented # still starts a skipped line. NextToken
        // clears it, and a # after a token is then an unexpected character.
        atLineStart_ = true;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '#' && atLineStart_) {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (s_.compare(pos_, 2, "//") == 0) {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (s_.compare(pos_, 2, "/*") == 0) {
        size_t end = s_.find("*/", pos_ + 2);
        if (end == std::string::npos) throw ParseError(line_, "unterminated comment");
        // Line breaks inside the comment are counted, or later errors would report a line too far
        // up.
        for (size_t i = pos_; i < end; ++i) line_ += s_[i] == '\n';
        pos_ = end + 2;
      } else {
        return;
      }
    }
  }

  Token NextToken() {
    atLineStart_ = false;
    Token t;
    t.line = line_;
    char c = s_[pos_];
    if (c == ',') {
      ++pos_;
      t.kind = Token::Comma;
    } else if (c == '|') {
      ++pos_;
      t.kind = Token::Pipe;
    } else if (c == '{' || c == '}') {
      ++pos_;
      t.kind = Token::Name;
      // Braces become the same tokens as BEGIN and END, so the Parser knows only one form.
      t.text = c == '{' ? "BEGIN" : "END";
    } else if (c == '"') {
      t.kind = Token::Text;
      t.text = ReadText();
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      // A minus is accepted only as the sign of a number; there is no arithmetic between numbers.
      t.kind = Token::Number;
      t.number = ReadNumber();
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = Token::Name;
      while (pos_ < s_.size() &&
             (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) {
        t.text += s_[pos_++];
      }
    } else {
      throw ParseError(line_, std::string("unexpected character '") + c + "'");
    }
    return t;
  }

  // Reads up to the closing quote. A doubled quote stands for one quote, so "a""b" gives a"b, and
  // a text may not run over the end of its line.
  std::string ReadText() {
    std::string out;
    ++pos_;
    while (true) {
      if (pos_ >= s_.size() || s_[pos_] == '\n') throw ParseError(line_, "unterminated text");
      char c = s_[pos_++];
      if (c == '"') {
        if (pos_ < s_.size() && s_[pos_] == '"') {
          out += '"';
          ++pos_;
          continue;
        }
        return out;
      }
      if (c == '\\' && pos_ < s_.size()) {
        char e = s_[pos_++];
        switch (e) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case '\\': out += '\\'; break;
          case '"': out += '"'; break;
          // An unknown escape keeps its backslash, so a path such as res\logo.bmp comes through
          // unchanged.
          default: out += '\\'; out += e; break;
        }
        continue;
      }
      out += c;
    }
  }

  long long ReadNumber() {
    const char* begin = s_.c_str() + pos_;
    char* end = nullptr;
    // Base 0 lets the prefix decide: 0x10 is 16, 010 is 8 and 10 is 10.
    long long v = std::strtoll(begin, &end, 0);
    // Reached by a minus without digits behind it.
    if (end == begin) throw ParseError(line_, "bad number");
    pos_ += static_cast<size_t>(end - begin);
    // A trailing L or U suffix is allowed, as resource compilers allow it.
    while (pos_ < s_.size() && (s_[pos_] == 'L' || s_[pos_] == 'l' || s_[pos_] == 'U')) ++pos_;
    return v;
  }

  // A reference, not a copy: the text must outlive the Lexer. The tokens own their strings and do
  // not depend on it.
  const std::string& s_;
  size_t pos_ = 0;
  int line_ = 1;
  bool atLineStart_ = true;
};

// Styles and extended styles share this table. A name that is not in it is a parse error, so a
// script using a further style needs an entry here.
const std::unordered_map<std::string, uint32_t>& StyleNames() {
  using namespace style;
  static const std::unordered_map<std::string, uint32_t> names = {
      {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD}, {"WS_VISIBLE", WS_VISIBLE},
      {"WS_DISABLED", WS_DISABLED}, {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", WS_BORDER},
      {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL}, {"WS_SYSMENU", WS_SYSMENU},
      {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP}, {"DS_MODALFRAME", DS_MODALFRAME},
      {"DS_SETFONT", DS_SETFONT}, {"DS_3DLOOK", DS_3DLOOK}, {"DS_CONTROL", DS_CONTROL},
      {"DS_CONTEXTHELP", DS_CONTEXTHELP}, {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER},
      {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE}, {"ES_UPPERCASE", ES_UPPERCASE},
      {"ES_LOWERCASE", ES_LOWERCASE}, {"ES_PASSWORD", ES_PASSWORD},
      {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_READONLY", ES_READONLY},
      {"ES_NUMBER", ES_NUMBER}, {"BS_PUSHBUTTON", BS_PUSHBUTTON},
      {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
      {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_GROUPBOX", BS_GROUPBOX},
      {"BS_OWNERDRAW", BS_OWNERDRAW}, {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER},
      {"SS_RIGHT", SS_RIGHT}, {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
      {"SS_OWNERDRAW", SS_OWNERDRAW}, {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_SUNKEN", SS_SUNKEN},
      {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN},
      {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST}, {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
      {"CBS_SORT", CBS_SORT}, {"CBS_UPPERCASE", CBS_UPPERCASE}, {"DTS_UPDOWN", DTS_UPDOWN},
      {"DTS_SHOWNONE", DTS_SHOWNONE}, {"DTS_SHORTDATEFORMAT", DTS_SHORTDATEFORMAT},
      {"DTS_LONGDATEFORMAT", DTS_LONGDATEFORMAT}, {"DTS_RIGHTALIGN", DTS_RIGHTALIGN},
      {"PBS_SMOOTH", PBS_SMOOTH}, {"WS_EX_CONTEXTHELP", 0x400},
      {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_STATICEDGE", 0x20000},
      {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_CONTROLPARENT", 0x10000}};
  return names;
}

// The symbolic ids a script may use where a number is expected; any other name there is an error.
const std::unordered_map<std::string, int>& IdNames() {
  static const std::unordered_map<std::string, int> names = {
      {"IDC_STATIC", -1}, {"IDOK", 1}, {"IDCANCEL", 2}, {"IDHELP", 9}};
  return names;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  ResourceScript Run() {
    ResourceScript script;
    while (Peek().kind != Token::End) Statement(script);
    return script;
  }

 private:
  const Token& Peek(size_t ahead = 0) const {
    // Looking beyond the end gives the last token, which is End.
    size_t i = std::min(pos_ + ahead, t_.size() - 1);
    return t_[i];
  }
  const Token& Take() {
    const Token& t = t_[pos_];
    // Stays on the End token, so taking it again returns it again. A loop that takes tokens until
    // some name appears therefore has to test for End itself.
    if (pos_ + 1 < t_.size()) ++pos_;
    return t;
  }
  bool IsName(const char* name, size_t ahead = 0) const {
    return Peek(ahead).kind == Token::Name && Peek(ahead).text == name;
  }
  void ExpectName(const char* name) {
    if (!IsName(name)) throw ParseError(Peek().line, std::string("expected ") + name);
    Take();
  }
  // Tells whether there was a comma, which is how optional trailing parts of a statement are
  // detected.
  bool SkipComma() {
    if (Peek().kind != Token::Comma) return false;
    Take();
    return true;
  }
  void ExpectComma() {
    if (!SkipComma()) throw ParseError(Peek().line, "expected ','");
  }
  int Number() {
    const Token& t = Take();
    // The cast keeps the low 32 bits, so 0xFFFFFFFF becomes -1.
    if (t.kind == Token::Number) return static_cast<int>(t.number);
    if (t.kind == Token::Name) {
      auto it = IdNames().find(t.text);
      if (it != IdNames().end()) return it->second;
    }
    throw ParseError(t.line, "expected a number");
  }
  std::string Text() {
    const Token& t = Take();
    if (t.kind != Token::Text) throw ParseError(t.line, "expected a text in quotes");
    return t.text;
  }
  bool AtStyleTerm() const {
    const Token& t = Peek();
    return t.kind == Token::Number ||
           (t.kind == Token::Name && (StyleNames().count(t.text) || t.text == "NOT"));
  }
  // Applies a style expression to `base`: "A | B | NOT C | 0x10".
  uint32_t Style(uint32_t base) {
    // Terms apply from left to right on top of the base. With WS_CHILD | WS_VISIBLE as base, "NOT
    // WS_VISIBLE | WS_TABSTOP" leaves WS_CHILD | WS_TABSTOP.
    uint32_t value = base;
    while (true) {
      // Reset for each term, so NOT reaches only the term right behind it.
      bool negate = false;
      if (IsName("NOT")) {
        Take();
        negate = true;
      }
      const Token& t = Take();
      uint32_t bits = 0;
      if (t.kind == Token::Number) {
        bits = static_cast<uint32_t>(t.number);
      } else if (t.kind == Token::Name && StyleNames().count(t.text)) {
        bits = StyleNames().at(t.text);
      } else {
        throw ParseError(t.line, "unknown style '" + t.text + "'");
      }
      value = negate ? (value & ~bits) : (value | bits);
      if (Peek().kind != Token::Pipe) return value;
      Take();
    }
  }

  void Statement(ResourceScript& script) {
    // A string table has no id in front, so it is tested before the number that starts the other
    // statements.
    if (IsName("STRINGTABLE")) {
      StringTable(script);
      return;
    }
    const Token& idToken = Peek();
    int id = Number();
    const Token& kind = Take();
    if (kind.kind != Token::Name) throw ParseError(kind.line, "expected a resource type");
    if (kind.text == "DIALOGEX" || kind.text == "DIALOG") {
      Dialog(script, id, kind.text == "DIALOGEX");
    } else if (kind.text == "MENU" || kind.text == "MENUEX") {
      Menu(script, id);
    } else if (kind.text == "BITMAP") {
      // Only the name in quotes is stored; no file is opened here. A repeated id replaces the
      // earlier entry.
      script.bitmaps[id] = Text();
    } else if (kind.text == "ICON") {
      script.icons[id] = Text();
    } else {
      throw ParseError(idToken.line, "unknown resource type '" + kind.text + "'");
    }
  }

  void StringTable(ResourceScript& script) {
    Take();
    while (!IsName("BEGIN")) Take();  // memory options
    Take();
    while (!IsName("END")) {
      // Tested before Number(), so a text that breaks off reports the missing END instead of a
      // missing number.
      if (Peek().kind == Token::End) throw ParseError(Peek().line, "missing END");
      int id = Number();
      // The comma between id and text is optional.
      SkipComma();
      script.strings[id] = Text();
    }
    Take();
  }

  void Dialog(ResourceScript& script, int id, bool extended) {
    DialogTemplate d;
    d.id = id;
    while (IsName("DISCARDABLE") || IsName("MOVEABLE") || IsName("PURE")) Take();
    d.x = Number();
    ExpectComma();
    d.y = Number();
    ExpectComma();
    d.cx = Number();
    ExpectComma();
    d.cy = Number();
    // Only DIALOGEX may have a help id as fifth number; it is read and dropped.
    if (extended && SkipComma()) Number();  // help id
    // The options may come in any order, and a repeated one replaces the earlier value.
    while (!IsName("BEGIN")) {
      const Token& t = Take();
      if (t.kind != Token::Name) throw ParseError(t.line, "expected a dialog option");
      if (t.text == "STYLE") {
        d.style = Style(0);
      } else if (t.text == "EXSTYLE") {
        d.exStyle = Style(0);
      } else if (t.text == "CAPTION") {
        d.caption = Text();
      } else if (t.text == "FONT") {
        d.fontPoints = Number();
        ExpectComma();
        d.fontFace = Text();
        while (SkipComma()) Number();  // weight, italic, charset
      } else if (t.text == "MENU") {
        d.menuId = Number();
      } else {
        throw ParseError(t.line, "unknown dialog option '" + t.text + "'");
      }
    }
    Take();
    while (!IsName("END")) {
      if (Peek().kind == Token::End) throw ParseError(Peek().line, "missing END");
      d.controls.push_back(Control());
    }
    Take();
    // Dialogs are strict about duplicates, whereas strings, menus, bitmaps and icons let the last
    // definition win.
    if (script.dialogs.count(id)) throw ParseError(Peek().line, "dialog defined twice");
    script.dialogs[id] = std::move(d);
  }

  static ControlKind KindOfClass(const std::string& cls, uint32_t st, int line) {
    using namespace style;
    std::string c;
    // Class names are compared without regard to case. The cast to unsigned char matters because
    // tolower is undefined for negative values.
    for (char ch : cls) c += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (c == "static") return ControlKind::Static;
    if (c == "edit") return ControlKind::Edit;
    if (c == "combobox") return ControlKind::ComboBox;
    if (c == "sysdatetimepick32") return ControlKind::DatePicker;
    if (c == "msctls_progress32") return ControlKind::ProgressBar;
    if (c == "systabcontrol32") return ControlKind::TabControl;
    if (c == "button") {
      // The button type is a number in the masked bits, not a set of flags, so it is compared as a
      // whole. Types not listed, such as owner-drawn ones, count as push buttons.
      uint32_t type = st & BS_TYPEMASK;
      if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) return ControlKind::CheckBox;
      if (type == BS_GROUPBOX) return ControlKind::GroupBox;
      return ControlKind::PushButton;
    }
    throw ParseError(line, "unknown control class '" + cls + "'");
  }

  void Rect(ControlTemplate& c) {
    c.x = Number();
    ExpectComma();
    c.y = Number();
    ExpectComma();
    c.cx = Number();
    ExpectComma();
    c.cy = Number();
  }

  // Optional ", style [, exstyle]" after the rectangle.
  void TrailingStyles(ControlTemplate& c) {
    if (!SkipComma()) return;
    // The defaults of the statement are the base, so the script can add to them or remove one with
    // NOT.
    c.style = Style(c.style);
    if (SkipComma()) c.exStyle = Style(0);
  }

  // Two layouts exist. CONTROL gives text, id, class, style and then the rectangle; the short
  // statements give an optional text, id and rectangle, with the styles last and optional.
  ControlTemplate Control() {
    using namespace style;
    const Token& head = Take();
    if (head.kind != Token::Name) throw ParseError(head.line, "expected a control statement");
    ControlTemplate c;
    c.line = head.line;
    const std::string& k = head.text;
    uint32_t base = WS_CHILD | WS_VISIBLE;
    if (k == "CONTROL") {
      c.text = Text();
      ExpectComma();
      c.id = Number();
      ExpectComma();
      c.className = Text();
      ExpectComma();
      c.style = Style(base);
      ExpectComma();
      Rect(c);
      if (SkipComma()) c.exStyle = Style(0);
      // Comes after the style, because for buttons the style decides between push button, check
      // box and group box.
      c.kind = KindOfClass(c.className, c.style, c.line);
      return c;
    }
    struct Form {
      ControlKind kind;
      // False for EDITTEXT and COMBOBOX, whose statements start directly with the id.
      bool hasText;
      uint32_t style;
      const char* cls;
    };
    static const std::unordered_map<std::string, Form> forms = {
        {"LTEXT", {ControlKind::Static, true, SS_LEFT | WS_GROUP, "Static"}},
        {"RTEXT", {ControlKind::Static, true, SS_RIGHT | WS_GROUP, "Static"}},
        {"CTEXT", {ControlKind::Static, true, SS_CENTER | WS_GROUP, "Static"}},
        {"EDITTEXT", {ControlKind::Edit, false, ES_LEFT | WS_BORDER | WS_TABSTOP, "Edit"}},
        {"PUSHBUTTON", {ControlKind::PushButton, true, BS_PUSHBUTTON | WS_TABSTOP, "Button"}},
        {"DEFPUSHBUTTON",
         {ControlKind::PushButton, true, BS_DEFPUSHBUTTON | WS_TABSTOP, "Button"}},
        {"GROUPBOX", {ControlKind::GroupBox, true, BS_GROUPBOX, "Button"}},
        {"AUTOCHECKBOX", {ControlKind::CheckBox, true, BS_AUTOCHECKBOX | WS_TABSTOP, "Button"}},
        {"CHECKBOX", {ControlKind::CheckBox, true, BS_CHECKBOX | WS_TABSTOP, "Button"}},
        {"COMBOBOX", {ControlKind::ComboBox, false, WS_TABSTOP, "ComboBox"}},
    };
    auto it = forms.find(k);
    if (it == forms.end()) throw ParseError(head.line, "unknown control statement '" + k + "'");
    c.kind = it->second.kind;
    c.className = it->second.cls;
    c.style = base | it->second.style;
    if (it->second.hasText) {
      c.text = Text();
      ExpectComma();
    }
    c.id = Number();
    ExpectComma();
    Rect(c);
    TrailingStyles(c);
    // CBS_DROPDOWNLIST has both type bits set, so a zero result means that the script named no
    // combo box type, and the simple one is chosen. The CONTROL form returns earlier and keeps its
    // style as written.
    if (c.kind == ControlKind::ComboBox && (c.style & CBS_DROPDOWNLIST) == 0) c.style |= CBS_SIMPLE;
    return c;
  }

  // Popups nest as deep as a menu has levels; the bound keeps a hostile script from
  // exhausting the stack here and in every walk over the menu.
  static constexpr int kMaxMenuDepth = 16;

  void MenuItems(std::vector<MenuItemTemplate>& items, int depth = 0) {
    ExpectName("BEGIN");
    while (!IsName("END")) {
      const Token& t = Take();
      // At the end of the tokens IsName("END") stays false and Take() no longer advances, so this
      // test is what ends the loop.
      if (t.kind == Token::End) throw ParseError(t.line, "missing END");
      MenuItemTemplate item;
      if (t.kind == Token::Name && t.text == "POPUP") {
        // The top level is depth 0. A POPUP at depth 14 opens depth 15, the sixteenth level; one
        // at depth 15 would open a seventeenth and is refused.
        if (depth + 1 >= kMaxMenuDepth) {
          throw ParseError(t.line, "menu nested deeper than " + std::to_string(kMaxMenuDepth) + " levels");
        }
        item.popup = true;
        item.text = Text();
        MenuItems(item.children, depth + 1);
      } else if (t.kind == Token::Name && t.text == "MENUITEM") {
        if (IsName("SEPARATOR")) {
          Take();
          // A separator keeps its text and command id at their defaults.
          item.separator = true;
        } else {
          item.text = Text();
          ExpectComma();
          item.commandId = Number();
          while (SkipComma()) Take();  // options such as GRAYED
        }
      } else {
        throw ParseError(t.line, "expected POPUP or MENUITEM");
      }
      // Added only when complete, after the children of a popup have been read into it.
      items.push_back(std::move(item));
    }
    Take();
  }

  void Menu(ResourceScript& script, int id) {
    MenuTemplate m;
    m.id = id;
    while (IsName("DISCARDABLE")) Take();
    MenuItems(m.items);
    script.menus[id] = std::move(m);
  }

  std::vector<Token> t_;
  size_t pos_ = 0;
};

}  // namespace

// Returns either a complete script or nothing, and writes `error` only on failure. Exceptions
// other than ParseError pass through to the caller.
std::optional<ResourceScript> ParseResourceScript(const std::string& text, std::string& error) {
  try {
    Lexer lexer(text);
    // The whole text is split into tokens first, so a bad character near the end is reported
    // before a wrong statement near the start.
    Parser parser(lexer.Run());
    return parser.Run();
  } catch (const ParseError& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace ui
