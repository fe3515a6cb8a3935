#pragma once
// The dialog data store: named values in named sections, in the SQLite database
// "dialogdata.sqlite3" of the configuration folder. Values are texts or unsigned 32-bit
// numbers; sections and value names are matched without regard to case (umlauts too).
// Every write is committed and synced before the call returns; several processes may use
// one store at once. A write that fails leaves the stored value as it was, returns false
// and is reported (once, until a write succeeds again). A store file that is not a sound database is reported once, moved aside
// (renamed with ".beschaedigt-<time>") and replaced by a new, empty store.
//
// Waiting for another process that holds the store is bounded per command of the host: all
// calls between BeginCommand and EndCommand together wait at most the wait budget (15 s),
// and once a call has failed because the store is held or cannot be used, the later calls of
// that command fail at once. A call outside a command is a command of its own. A store that
// can only be read (a read-only file or folder) is read; its writes fail. A store whose table
// was not made by this program is not used. Each of these is reported once: a held store
// once per command, the others once per folder.

#include <chrono>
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

  // Bracket one command of the host; nested brackets count as the outer one.
  void BeginCommand();
  void EndCommand();
  // The longest total wait of one command for another process (15 s unless set).
  void SetWaitBudget(std::chrono::milliseconds budget);

  DialogDataStore(const DialogDataStore&) = delete;
  DialogDataStore& operator=(const DialogDataStore&) = delete;
  ~DialogDataStore();

 private:
  DialogDataStore();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
