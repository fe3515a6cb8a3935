#pragma once
// The store section of a dialog of the host's framework (the one its dialog name names), as
// the export settings read and write it.

#include "settings/dialog_data_section.h"
#include "ui/dialog.h"

class CDialogStoreSection final : public CDialogDataSection {
 public:
  explicit CDialogStoreSection(CAcUiDialog& dialog) : dialog_(dialog) {}

  bool GetDialogData(const std::string& name, std::string& text) override {
    return dialog_.GetDialogData(name, text);
  }
  bool GetDialogData(const std::string& name, uint32_t& number) override {
    return dialog_.GetDialogData(name, number);
  }
  bool SetDialogData(const std::string& name, const std::string& text) override {
    return dialog_.SetDialogData(name, text);
  }
  bool SetDialogData(const std::string& name, uint32_t number) override {
    return dialog_.SetDialogData(name, number);
  }

 private:
  CAcUiDialog& dialog_;
};
