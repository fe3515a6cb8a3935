#pragma once
// The module's values in the machine registry.

#include <cstdint>
#include <string>

// Reads a text value of the key (below HKEY_LOCAL_MACHINE), of any length; `text` receives
// it without trailing white space, or the empty text when the value is missing or not a
// text. Returns whether the key could be opened.
bool ReadRegistryText(const std::string& keyPath, const std::string& valueName,
                      std::string& text);

// Reads a 32-bit number value; `number` changes only when such a value was read. Returns
// whether the key could be opened.
bool ReadRegistryNumber(const std::string& keyPath, const std::string& valueName,
                        uint32_t& number);

// True when the operating system is of the NT family with major version 5 or later.
bool IsNtFiveOrLater();
