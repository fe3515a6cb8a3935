#pragma once
// A dialog data store section in memory: typed values, names matched without regard to
// case, and a log of the names as every write spelled them.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "os/text.h"
#include "settings/dialog_data_section.h"

class FakeDialogDataSection final : public CDialogDataSection {
 public:
  using Value = std::variant<std::string, uint32_t>;

  bool GetDialogData(const std::string& name, std::string& text) override {
    return Get(name, text);
  }
  bool GetDialogData(const std::string& name, uint32_t& number) override {
    return Get(name, number);
  }
  bool SetDialogData(const std::string& name, const std::string& text) override {
    return Set(name, text);
  }
  bool SetDialogData(const std::string& name, uint32_t number) override {
    return Set(name, number);
  }

  void Put(const std::string& name, Value value) { values_[os::FoldCase(name)] = std::move(value); }
  const Value* Find(const std::string& name) const {
    const auto it = values_.find(os::FoldCase(name));
    return it == values_.end() ? nullptr : &it->second;
  }

  std::vector<std::string> writtenNames;  // as spelled by the writer, in order
  bool failWrites = false;                // every write reports failure and stores nothing

 private:
  template <typename T>
  bool Get(const std::string& name, T& out) const {
    const Value* value = Find(name);
    if (value == nullptr || !std::holds_alternative<T>(*value)) return false;
    out = std::get<T>(*value);
    return true;
  }
  bool Set(const std::string& name, Value value) {
    writtenNames.push_back(name);
    if (failWrites) return false;
    Put(name, std::move(value));
    return true;
  }

  std::map<std::string, Value> values_;
};
