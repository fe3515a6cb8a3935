#pragma once
// One section of the dialog data store, as the settings see it. The dialog framework's
// settings carrier implements it for the section it is bound to.

#include <cstdint>
#include <string>

class CDialogDataSection {
 public:
  virtual ~CDialogDataSection() = default;

  // Reads a text or a number. Returns false, leaving the output untouched, when the section
  // holds no value of that name and kind. Value names are matched without regard to case.
  virtual bool GetDialogData(const std::string& name, std::string& text) = 0;
  virtual bool GetDialogData(const std::string& name, uint32_t& number) = 0;

  // Creates or replaces a value; false when the store could not write it.
  virtual bool SetDialogData(const std::string& name, const std::string& text) = 0;
  virtual bool SetDialogData(const std::string& name, uint32_t number) = 0;
};
