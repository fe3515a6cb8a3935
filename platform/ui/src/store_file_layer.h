#pragma once
// The dialog data store's file layer while a file fault is armed (os/file_calls.h): SQLite's
// own file layer, with every write, sync, truncation and deletion of the store's files
// counted as the file call of that kind and failed where the fault is armed. The store
// opens with it only while a fault is armed, so it costs nothing otherwise.

namespace ui {

// The name to open a database with (registered on the first call), or nullptr for SQLite's
// default layer when no fault is armed.
const char* StoreFileLayer();

}  // namespace ui
