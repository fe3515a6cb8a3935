#pragma once
// "Zuletzt geöffnet" in the Datei menu: the last eight drawings opened or saved, newest
// first, kept in the host's settings file (host_preferences.h) so that the next start
// offers them again. Without a settings folder the menu stays empty and nothing is written.

#include <QMenu>
#include <functional>
#include <string>

namespace cadhost {

class RecentFilesMenu : public QMenu {
  Q_OBJECT

 public:
  explicit RecentFilesMenu(QWidget* parent = nullptr);

  // Reads the list from the settings file in `folder` ("" for none).
  void SetSettingsFolder(const std::string& folder);
  // Puts a drawing first (its absolute path) and writes the settings file again; a file
  // that cannot be written is reported on the command line, the menu keeps the entry.
  void Note(const std::string& path);

  // Chosen entries: the drawing's path.
  std::function<void(const std::string& path)> onOpen;

 private:
  void Rebuild(const std::vector<std::string>& paths);
  std::string folder_;
};

}  // namespace cadhost
