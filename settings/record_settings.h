#pragma once
// The export settings that the record of a configuration file carries. The record holds
// every setting under the same name, so a record read from a file gives a whole set of
// settings without the configuration dialog in between.

#include "settings/config_record.h"
#include "settings/export_settings.h"

// The settings of `record`, value for value; nothing is checked or corrected.
ExportSettings SettingsFromRecord(const ConfigRecord& record);
