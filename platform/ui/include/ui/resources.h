#pragma once
// Resource modules: a module makes its resource script known once (at attach) and gets a
// handle; dialogs, menus, strings, bitmaps and icons are then found through that handle.
// Windows built from a template id look in the current resource module, which is the
// first module registered unless changed (SetCurrentResourceModule, ResourceOverride).

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <optional>
#include <string>

#include "ui/resource_script.h"

namespace ui {

struct ModuleHandle {
  int value = 0;  // 0: no module
  explicit operator bool() const { return value != 0; }
  friend bool operator==(ModuleHandle a, ModuleHandle b) { return a.value == b.value; }
};

// Reads and parses the script at `scriptPath` (a file, or a Qt resource path ":/...").
// Bitmap and icon files are taken relative to the script's folder. Returns a null handle
// and sets `error` when the script cannot be read or parsed.
ModuleHandle RegisterResourceModule(const std::string& scriptPath, std::string& error);
// The same with the script text given; `folder` is where bitmap and icon files are found.
ModuleHandle RegisterResourceText(const std::string& scriptText, const std::string& folder,
                                  std::string& error);
// Forgets the module. Windows built from it must be gone. Unknown handles are ignored.
void UnregisterResourceModule(ModuleHandle module);

// A module's handle as the instance handle a module keeps (never nullptr for a module),
// and back; an instance that names no registered module gives a null handle.
void* InstanceOf(ModuleHandle module);
ModuleHandle ModuleFromInstance(const void* instance);

ModuleHandle CurrentResourceModule();
void SetCurrentResourceModule(ModuleHandle module);

// Makes `module` current for the lifetime of the object, as a module does around the
// construction and showing of its own windows.
class ResourceOverride {
 public:
  explicit ResourceOverride(ModuleHandle module);
  ~ResourceOverride();
  ResourceOverride(const ResourceOverride&) = delete;
  ResourceOverride& operator=(const ResourceOverride&) = delete;

 private:
  ModuleHandle previous_;
};

// Lookups; a null handle means the current module. Missing resources give nullptr, nothing
// or a null picture.
const DialogTemplate* FindDialogTemplate(int id, ModuleHandle module = {});
const MenuTemplate* FindMenuTemplate(int id, ModuleHandle module = {});
std::optional<std::string> LoadResourceString(int id, ModuleHandle module = {});
// The bitmap as stored (an 8-bit file stays an indexed image).
QImage LoadResourceImage(int id, ModuleHandle module = {});
QPixmap LoadResourceBitmap(int id, ModuleHandle module = {});
QIcon LoadResourceIcon(int id, ModuleHandle module = {});

}  // namespace ui
