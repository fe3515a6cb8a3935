#pragma once
// Writing and reading a whole configuration file, for the configuration dialog's export and
// import commands. The caller opens and closes the file and moves the values between the
// record and the dialog's tabs.

#include "settings/config_record.h"
#include "settings/fixed_len_record.h"
#include "settings/record_file.h"

// Writes the info block (one record of 876 bytes), the header and the one record with the
// id 101 into a file that was opened empty: 900 bytes. False when a write failed.
bool WriteConfigFile(CRecordFile& file, const ConfigRecord& values);

enum class ConfigImport {
  Imported,   // `values` holds the last record of the file
  NoRecords,  // a well-formed file without records; `values` is untouched
  Refused,    // not a readable configuration file; `values` is untouched
};

// Reads every record from the first id to the last, in order, so that the last one wins.
// A file is taken whole or not at all: a damaged or truncated file changes nothing. Only a
// file with wide texts shows a message, through `showMessage`.
ConfigImport ReadConfigFile(CRecordFile& file, ConfigRecord& values,
                            CFixedLenRecord::MessageSink showMessage = {});
