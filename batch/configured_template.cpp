/*
 * Finds the template path by one of two ways: a configuration file, when named, is opened and
 * parsed, and the dialog data store is not touched; otherwise the value is read from the store.
 */
#include "configured_template.h"

#include <memory>

#include "cad/hostsettings.h"
#include "settings/config_file.h"
#include "settings/disk_file.h"
#include "settings/export_settings.h"
#include "ui/dialog_data_store.h"

namespace batch {

bool ConfiguredTemplate(const std::string& configFile, const std::string& configDir,
                        std::string& templatePath, std::string& error) {
  // Cleared first, so that no value of the caller's survives a failure.
  templatePath.clear();
  if (!configFile.empty()) {
    FileOpenCause cause = FileOpenCause::Generic;
    std::unique_ptr<CDiskFile> file = CDiskFile::OpenForReading(configFile, cause);
    ConfigRecord record;
    if (!file) {
      error = "Konfigurationsdatei " + configFile + " kann nicht geöffnet werden, Fehler: " +
              std::to_string(static_cast<unsigned>(cause));
      return false;
    }
    if (ReadConfigFile(*file, record) != ConfigImport::Imported) {
      error = "Datei " + configFile + " ist keine lesbare Konfigurationsdatei";
      return false;
    }
    // May be empty, which is no error here.
    templatePath = record.PartListTemplate;
    return true;
  }
  // The folder the host would use, so that both read the same store.
  ui::DialogDataStore& store = ui::DialogDataStore::Instance();
  // The directory has to be set before the value is read, since it selects the store that GetText
  // looks in.
  store.SetDirectory(configDir.empty() ? cadhost::HostSettings::DefaultConfigDir() : configDir);
  store.GetText(kSettingsSection, "PartListTemplate", templatePath);
  store.Close();
  return true;
}

}  // namespace batch
