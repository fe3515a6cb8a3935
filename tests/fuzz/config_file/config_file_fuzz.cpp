// Feeds arbitrary bytes to the configuration file reader. Besides the sanitizers' checks:
// a refused file leaves the values untouched and shows at most the one message; imported
// values, written and read again, give the same record bytes.
#include <cstdlib>
#include <vector>

#include "memory_record_file.h"
#include "settings/config_file.h"

namespace {

ConfigRecord Untouched() {
  ConfigRecord values;
  values.PartListFirstRow = 4711;
  values.WorksheetName = "unberührt";
  return values;
}

std::vector<uint8_t> Written(const ConfigRecord& values) {
  MemoryRecordFile file;
  if (!WriteConfigFile(file, values) || file.Bytes().size() != 900) std::abort();
  return file.Bytes();
}

ConfigRecord ReadBack(const std::vector<uint8_t>& bytes) {
  MemoryRecordFile file(bytes);
  ConfigRecord values;
  if (ReadConfigFile(file, values) != ConfigImport::Imported) std::abort();
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryRecordFile file(std::vector<uint8_t>(data, data + size));
  ConfigRecord values = Untouched();
  int messages = 0;
  const ConfigImport result = ReadConfigFile(file, values, [&messages](int id) {
    if (id != CFixedLenRecord::kWideTextMessage) std::abort();
    ++messages;
  });
  if (messages > 1) std::abort();
  if (result != ConfigImport::Imported) {
    if (!(values == Untouched())) std::abort();
    return 0;
  }
  if (messages != 0) std::abort();
  const std::vector<uint8_t> once = Written(values);
  if (Written(ReadBack(once)) != once) std::abort();
  return 0;
}
