#pragma once
// Resource scripts: dialog templates, menus, string tables, bitmaps and icons written in the
// familiar DIALOGEX / CONTROL / STRINGTABLE / MENU form. One script is the single source of
// truth for a module's control ids, kinds, captions, styles and positions (dialog units).
//
// Supported statements (numbers decimal or 0x hex; texts in double quotes, "" for a quote,
// \n \t \\ escapes; // and /* */ comments; lines starting with '#' are ignored):
//   ID DIALOGEX x, y, cx, cy   (DIALOG too) followed by STYLE, EXSTYLE, CAPTION, FONT, MENU
//   and BEGIN ... END with LTEXT, RTEXT, CTEXT, EDITTEXT, PUSHBUTTON, DEFPUSHBUTTON,
//   GROUPBOX, COMBOBOX, AUTOCHECKBOX, CHECKBOX, CONTROL
//   ID MENU BEGIN POPUP "text" BEGIN MENUITEM "text", ID | MENUITEM SEPARATOR END END
//   STRINGTABLE BEGIN ID, "text" ... END
//   ID BITMAP "file"   ID ICON "file"   (paths relative to the script)
// Style expressions combine names (WS_TABSTOP, ES_UPPERCASE, ...) and numbers with '|' and
// 'NOT name'. An unknown name or a malformed statement makes the whole script fail with a
// message naming the line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// Window and control style bits, with the values the templates are written in.
namespace style {
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t DS_MODALFRAME = 0x80;
constexpr uint32_t DS_SETFONT = 0x40;
constexpr uint32_t DS_3DLOOK = 0x4;
constexpr uint32_t DS_CONTROL = 0x400;
constexpr uint32_t DS_CONTEXTHELP = 0x2000;
constexpr uint32_t ES_LEFT = 0x0;
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;
constexpr uint32_t ES_MULTILINE = 0x4;
constexpr uint32_t ES_UPPERCASE = 0x8;
constexpr uint32_t ES_LOWERCASE = 0x10;
constexpr uint32_t ES_PASSWORD = 0x20;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;
constexpr uint32_t ES_READONLY = 0x800;
constexpr uint32_t ES_NUMBER = 0x2000;
constexpr uint32_t BS_PUSHBUTTON = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t BS_CHECKBOX = 0x2;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_GROUPBOX = 0x7;
constexpr uint32_t BS_OWNERDRAW = 0xB;
constexpr uint32_t BS_TYPEMASK = 0xF;
constexpr uint32_t SS_LEFT = 0x0;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_LEFTNOWORDWRAP = 0xC;
constexpr uint32_t SS_OWNERDRAW = 0xD;
constexpr uint32_t SS_TYPEMASK = 0x1F;
constexpr uint32_t SS_NOPREFIX = 0x80;
constexpr uint32_t SS_SUNKEN = 0x1000;
constexpr uint32_t CBS_SIMPLE = 0x1;
constexpr uint32_t CBS_DROPDOWN = 0x2;
constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
constexpr uint32_t CBS_AUTOHSCROLL = 0x40;
constexpr uint32_t CBS_SORT = 0x100;
constexpr uint32_t CBS_UPPERCASE = 0x2000;
constexpr uint32_t DTS_UPDOWN = 0x1;
constexpr uint32_t DTS_SHOWNONE = 0x2;
constexpr uint32_t DTS_SHORTDATEFORMAT = 0x0;
constexpr uint32_t DTS_LONGDATEFORMAT = 0x4;
constexpr uint32_t DTS_RIGHTALIGN = 0x20;
constexpr uint32_t PBS_SMOOTH = 0x1;
}  // namespace style

// What a control is; decided by its statement and class name ("Button", "Edit", "Static",
// "ComboBox", "SysDateTimePick32", "msctls_progress32", "SysTabControl32").
enum class ControlKind {
  Static,
  Edit,
  PushButton,
  CheckBox,
  GroupBox,
  ComboBox,
  DatePicker,
  ProgressBar,
  TabControl,
};

struct ControlTemplate {
  ControlKind kind = ControlKind::Static;
  int id = -1;  // -1: no id (labels, group boxes)
  std::string text;
  std::string className;  // as written, for CONTROL statements
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  int line = 0;                      // line in the script
};

struct DialogTemplate {
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t style = 0;
  uint32_t exStyle = 0;
  std::optional<std::string> caption;  // none: no CAPTION statement
  std::string fontFace = "MS Sans Serif";
  int fontPoints = 8;
  int menuId = 0;  // 0: no menu
  std::vector<ControlTemplate> controls;

  const ControlTemplate* Control(int controlId) const;
};

struct MenuItemTemplate {
  std::string text;  // empty with separator
  int commandId = 0;
  bool separator = false;
  std::vector<MenuItemTemplate> children;  // a POPUP has children
  bool popup = false;
};

struct MenuTemplate {
  int id = 0;
  std::vector<MenuItemTemplate> items;  // top level: popups
};

struct ResourceScript {
  std::map<int, DialogTemplate> dialogs;
  std::map<int, MenuTemplate> menus;
  std::map<int, std::string> strings;
  std::map<int, std::string> bitmaps;  // id -> file as written
  std::map<int, std::string> icons;
};

// Parses `text`. On failure returns nothing and sets `error` ("LINE: reason").
std::optional<ResourceScript> ParseResourceScript(const std::string& text, std::string& error);

}  // namespace ui
