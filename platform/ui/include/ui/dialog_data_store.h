#pragma once
// The dialog data store: named values in named sections, in the SQLite database
// "dialogdata.sqlite3" of the configuration folder. Values are texts or unsigned 32-bit
// numbers; sections and value names are matched without regard to case (umlauts too).
// Every write is committed and synced before the call returns; several processes may use
// one store at once. A write that fails leaves the stored value as it was, returns false
// and is reported (once, until a write succeeds again). A store file that is not a sound database is reported once, moved aside
// (renamed with ".beschaedigt-<time>") and replaced by a new, empty store.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class DialogDataStore {
 public:
  static DialogDataStore& Instance();

  // The folder of the store; the default is $XDG_CONFIG_HOME/cadhost (~/.config/cadhost).
  // Closes an open store; the next access opens the one in `folder` (made when missing).
  void SetDirectory(const std::string& folder);
  std::string FilePath() const;
  // Where problems are reported (German text); stderr by default.
  void SetReporter(std::function<void(const std::string&)> reporter);

  bool GetText(const std::string& section, const std::string& name, std::string& value);
  bool GetNumber(const std::string& section, const std::string& name, uint32_t& value);
  bool SetText(const std::string& section, const std::string& name, const std::string& value);
  bool SetNumber(const std::string& section, const std::string& name, uint32_t value);
  // Closes the database (it is opened again on the next access).
  void Close();

  DialogDataStore(const DialogDataStore&) = delete;
  DialogDataStore& operator=(const DialogDataStore&) = delete;
  ~DialogDataStore();

 private:
  DialogDataStore();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
