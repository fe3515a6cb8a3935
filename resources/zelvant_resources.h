#pragma once
// The module's resources (resource script "zelvant.rc" with its bitmaps and icon, compiled
// into the module) and their ids.

namespace zelvant {

// Dialog templates.
constexpr int IDD_FIRST_PAGE = 203;
constexpr int IDD_TITLE_PAGE = 204;
constexpr int IDD_FINISH_PAGE = 209;
constexpr int IDD_CONFIG_DIALOG = 211;
constexpr int IDD_OPTIONS = 225;
constexpr int IDD_PART_LIST_TAB = 226;
constexpr int IDD_TITLE_BLOCK_TAB = 229;
constexpr int IDD_PART_REF_TAB = 230;
// Menu of the configuration dialog.
constexpr int IDR_CONFIG_MENU = 128;
// Strings.
constexpr int IDS_WIZARD_TITLE = 61465;
constexpr int IDS_TITLE_PAGE_SUBTITLE = 61466;
constexpr int IDS_FILE_EXISTS = 61467;
constexpr int IDS_FINISH_PAGE_SUBTITLE = 61469;
constexpr int IDS_CONFIG_NOT_ANSI = 61470;
constexpr int IDS_NO_SUCH_WORKSHEET = 61471;
// Bitmaps and icon.
constexpr int IDB_WATERMARK = 1033;
constexpr int IDB_HEADER = 1034;
constexpr int IDI_ZELVANT = 201;

}  // namespace zelvant

// Makes the module's resources known to the dialog framework (at the module's attach) and
// names the framework's message captions "zelvant".
// Returns the module's instance handle for GetModuleInstance, or nullptr when the resources
// cannot be read (the reason is printed on stderr).
void* RegisterZelvantResources();
// Forgets them again (at the detach, before the module's code is unloaded).
void UnregisterZelvantResources(void* instance);
