/*
 * Writes a configuration file as one appended record, and reads one by walking its record ids from
 * first to last.
 */
#include "settings/config_file.h"

#include <utility>

bool WriteConfigFile(CRecordFile& file, const ConfigRecord& values) {
  CFixedLenRecord record;
  if (record.AppendRecord(file) < 0) return false;
  return record.WriteRecord(file, record.CurrentId(), values);
}

ConfigImport ReadConfigFile(CRecordFile& file, ConfigRecord& values,
                            CFixedLenRecord::MessageSink showMessage) {
  CFixedLenRecord record(std::move(showMessage));
  if (!record.ReadInfo(file)) return ConfigImport::Refused;
  if (record.RecordCount() == 0) return ConfigImport::NoRecords;
  ConfigRecord last;
  for (int64_t id = record.FirstId(); id <= record.LastId(); ++id) {
    if (!record.ReadRecord(file, id, last)) return ConfigImport::Refused;
  }
  // Assigned only after the loop has read each record, so a failure halfway cannot leave the
  // caller with partial settings.
  values = std::move(last);
  return ConfigImport::Imported;
}
