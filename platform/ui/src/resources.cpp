#include "ui/resources.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstdint>
#include <map>
#include <memory>

namespace ui {
namespace {

struct Module {
  ResourceScript script;
  std::string folder;
};

struct Registry {
  std::map<int, std::unique_ptr<Module>> modules;
  // Numbers are never reused, so the handle of an unregistered module finds nothing instead of a
  // later module.
  int nextHandle = 1;
  ModuleHandle current;
};

// Built on first use, so a registration made during static initialization elsewhere still finds a
// constructed table.
Registry& registry() {
  static Registry r;
  return r;
}

// Only an empty handle falls back to the current module; an unknown one yields nullptr.
const Module* Find(ModuleHandle module) {
  auto& r = registry();
  ModuleHandle h = module ? module : r.current;
  auto it = r.modules.find(h.value);
  return it == r.modules.end() ? nullptr : it->second.get();
}

// Absolute paths and Qt resource paths starting with ':' pass unchanged. With folder "a/b",
// "x.bmp" becomes "a/b/x.bmp".
std::string FilePath(const Module& m, const std::string& file) {
  if (file.empty() || file[0] == '/' || file[0] == ':') return file;
  return m.folder + "/" + file;
}

// Reading a file, Qt first asks every image plugin whether it reads the format (loading the
// gif, ico and jpeg plugins and their libraries for it) and only then takes its own reader
// of BMP or PNG. A file named as one of those is read by that reader at once; any other file,
// or one that reader refuses, is read as before.
QImage ReadImageFile(const QString& path) {
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  if (suffix == "bmp" || suffix == "png") {
    QImageReader reader(path, suffix);
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (reader.read(&image)) return image;
  }
  return QImage(path);
}

}  // namespace

// A parse failure returns an empty handle and leaves the table and the numbering untouched.
ModuleHandle RegisterResourceText(const std::string& scriptText, const std::string& folder,
                                  std::string& error) {
  auto script = ParseResourceScript(scriptText, error);
  if (!script) return {};
  auto& r = registry();
  auto module = std::make_unique<Module>();
  module->script = std::move(*script);
  module->folder = folder;
  ModuleHandle handle{r.nextHandle++};
  r.modules[handle.value] = std::move(module);
  if (!r.current) r.current = handle;
  return handle;
}

ModuleHandle RegisterResourceModule(const std::string& scriptPath, std::string& error) {
  QFile file(QString::fromStdString(scriptPath));
  if (!file.open(QIODevice::ReadOnly)) {
    error = "Die Ressourcendatei " + scriptPath + " kann nicht gelesen werden.";
    return {};
  }
  std::string text = file.readAll().toStdString();
  std::string folder = QFileInfo(file).path().toStdString();
  std::string parseError;
  ModuleHandle h = RegisterResourceText(text, folder, parseError);
  if (!h) error = scriptPath + ":" + parseError;
  return h;
}

void UnregisterResourceModule(ModuleHandle module) {
  auto& r = registry();
  r.modules.erase(module.value);
  if (r.current == module) {
    // The map is ordered and handles ascend, so begin() is the module registered earliest among
    // those left.
    r.current = r.modules.empty() ? ModuleHandle{} : ModuleHandle{r.modules.begin()->first};
  }
}

// The pointer is just the handle number, 3 becoming address 3, and must never be dereferenced.
void* InstanceOf(ModuleHandle module) {
  return module ? reinterpret_cast<void*>(static_cast<intptr_t>(module.value)) : nullptr;
}

ModuleHandle ModuleFromInstance(const void* instance) {
  auto value = static_cast<int>(reinterpret_cast<intptr_t>(instance));
  return registry().modules.count(value) ? ModuleHandle{value} : ModuleHandle{};
}

ModuleHandle CurrentResourceModule() { return registry().current; }
void SetCurrentResourceModule(ModuleHandle module) { registry().current = module; }

// Saves the current module even for an empty handle, which changes nothing. Nested overrides must
// end in reverse order, or an outer one's module comes back too late.
ResourceOverride::ResourceOverride(ModuleHandle module) : previous_(CurrentResourceModule()) {
  if (module) SetCurrentResourceModule(module);
}
ResourceOverride::~ResourceOverride() { SetCurrentResourceModule(previous_); }

// The result points into the registry and is valid only until its module is unregistered.
const DialogTemplate* FindDialogTemplate(int id, ModuleHandle module) {
  const Module* m = Find(module);
  if (!m) return nullptr;
  auto it = m->script.dialogs.find(id);
  return it == m->script.dialogs.end() ? nullptr : &it->second;
}

const MenuTemplate* FindMenuTemplate(int id, ModuleHandle module) {
  const Module* m = Find(module);
  if (!m) return nullptr;
  auto it = m->script.menus.find(id);
  return it == m->script.menus.end() ? nullptr : &it->second;
}

std::optional<std::string> LoadResourceString(int id, ModuleHandle module) {
  const Module* m = Find(module);
  if (!m) return std::nullopt;
  auto it = m->script.strings.find(id);
  if (it == m->script.strings.end()) return std::nullopt;
  return it->second;
}

QImage LoadResourceImage(int id, ModuleHandle module) {
  const Module* m = Find(module);
  if (!m) return {};
  auto it = m->script.bitmaps.find(id);
  if (it == m->script.bitmaps.end()) return {};
  return ReadImageFile(QString::fromStdString(FilePath(*m, it->second)));
}

QPixmap LoadResourceBitmap(int id, ModuleHandle module) {
  return QPixmap::fromImage(LoadResourceImage(id, module));
}

QIcon LoadResourceIcon(int id, ModuleHandle module) {
  const Module* m = Find(module);
  if (!m) return {};
  auto it = m->script.icons.find(id);
  if (it == m->script.icons.end()) return {};
  return QIcon(QString::fromStdString(FilePath(*m, it->second)));
}

}  // namespace ui
