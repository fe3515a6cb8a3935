/*
 * Keeps a menu of recent drawings in step with the settings file: each change loads or updates the
 * list and then rebuilds all entries from it.
 */
#include "recent_files_menu.h"

#include <QAction>
#include <QFileInfo>
#include <filesystem>

#include "cad/ads.h"
#include "host_preferences.h"

namespace cadhost {

RecentFilesMenu::RecentFilesMenu(QWidget* parent) : QMenu(QStringLiteral("&Zuletzt geöffnet"), parent) {
  setObjectName(QStringLiteral("recentFiles"));
  Rebuild({});
}

void RecentFilesMenu::SetSettingsFolder(const std::string& folder) {
  folder_ = folder;
  Rebuild(folder.empty() ? std::vector<std::string>{} : HostPreferences::Load(folder).recentFiles);
}

void RecentFilesMenu::Note(const std::string& path) {
  // Until a settings folder is set, nothing is noted.
  if (folder_.empty() || path.empty()) return;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Read again before writing: another host may have noted drawings meanwhile.
  HostPreferences preferences = HostPreferences::Load(folder_);
  // Normalising makes "a/../b.dxf" and "b.dxf" one path; if no absolute path can be formed, the
  // path goes in as given.
  preferences.NoteRecent(error ? path : absolute.lexically_normal().string());
  std::string failure;
  if (!preferences.Save(folder_, failure)) acutPrintf("\n%s", failure.c_str());
  Rebuild(preferences.recentFiles);
}

void RecentFilesMenu::Rebuild(const std::vector<std::string>& paths) {
  // Also deletes the old entries, which the menu owns, along with their connections.
  clear();
  int number = 0;
  for (const std::string& path : paths) {
    // An "&" in a file name is doubled below, or Qt would take it for a shortcut mark and hide it.
    const QString full = QString::fromStdString(path);
    // "&1 Welle.dxf": the digit chooses it from the keyboard; the folder shows as a tip.
    QAction* action =
        addAction(QStringLiteral("&%1 %2").arg(++number).arg(QFileInfo(full).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"))));
    action->setToolTip(full);
    action->setStatusTip(full);
    action->setData(full);
    // Captures a copy of the path, as the list may be gone when the entry is chosen. onOpen is
    // looked up only then, so it can be set after the menu is built.
    connect(action, &QAction::triggered, this, [this, path] {
      if (onOpen) onOpen(path);
    });
  }
  if (paths.empty()) addAction(QStringLiteral("(keine)"))->setEnabled(false);
  setToolTipsVisible(true);
}

}  // namespace cadhost
