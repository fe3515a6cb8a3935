// Writes values into the dialog data store from a process of its own:
//   ui_store_writer DIR SECTION PREFIX COUNT
// Value PREFIX<i> is the text "t<i>" and PREFIX<i>n the number i. The process ends with
// _Exit right after the last write, without closing the store, so that only writes that
// were durable when their call returned survive.
#include <cstdlib>
#include <string>

#include "ui/dialog_data_store.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  auto& store = ui::DialogDataStore::Instance();
  store.SetDirectory(argv[1]);
  const std::string section = argv[2], prefix = argv[3];
  const int count = std::atoi(argv[4]);
  for (int i = 0; i < count; ++i) {
    if (!store.SetText(section, prefix + std::to_string(i), "t" + std::to_string(i))) return 1;
    if (!store.SetNumber(section, prefix + std::to_string(i) + "n", static_cast<uint32_t>(i))) return 1;
  }
  std::_Exit(0);
}
