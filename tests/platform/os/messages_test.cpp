// System message texts for result codes, in the user's language.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "os/messages.h"

namespace {

using os::MessageLanguage;

// Sets the locale variables for one test and restores them afterwards.
class LocaleScope {
 public:
  // All three variables are set from the arguments, so no case inherits a setting from the machine
  // running the test. nullptr removes a variable, while "" leaves it present but empty, and the
  // locale test needs both states.
  LocaleScope(const char* all, const char* messages, const char* lang) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The value is copied into a string because the pointer from getenv may no longer hold after
      // the setenv and unsetenv calls below. nullopt records that the variable was not set, which
      // differs from being empty.
      saved_[Index(name)] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    Set("LC_ALL", all);
    Set("LC_MESSAGES", messages);
    Set("LANG", lang);
  }
  // A variable that was absent before is removed again instead of being left as an empty string.
  ~LocaleScope() {
    for (const char* name : kNames) {
      const auto& value = saved_[Index(name)];
      Set(name, value ? value->c_str() : nullptr);
    }
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  static size_t Index(const char* name) {
    // Converting to std::string compares the characters; == on two const char pointers would
    // compare addresses.
    for (size_t i = 0; i < 3; ++i) {
      if (std::string(kNames[i]) == name) return i;
    }
    return 0;
  }
  static void Set(const char* name, const char* value) {
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  }
  std::optional<std::string> saved_[3];
};

// Code 2 and 0x80070002, which carries 2 in its low 16 bits, must give the same text. The line end
// \r\n is part of each expected text.
TEST(SystemMessageTextTest, KnowsTheCodesOfTheAutomationRun) {
  const struct {
    uint32_t code;
    const char* german;
    const char* english;
  } cases[] = {
      {0x80004003, "Ungültiger Zeiger\r\n", "Invalid pointer\r\n"},
      {0x80020009, "Ausnahmefehler aufgetreten.\r\n", "Exception occurred.\r\n"},
      {0x800A03EC, "Die Tabellenkalkulation konnte den Vorgang nicht ausführen.\r\n",
       "The spreadsheet application could not carry out the operation.\r\n"},
      {0x80070002, "Das System kann die angegebene Datei nicht finden.\r\n",
       "The system cannot find the file specified.\r\n"},
      {2, "Das System kann die angegebene Datei nicht finden.\r\n",
       "The system cannot find the file specified.\r\n"},
      {0x80070005, "Zugriff verweigert\r\n", "Access is denied.\r\n"},
      {0x80070070, "Auf dem Datenträger ist nicht genug Speicherplatz vorhanden.\r\n",
       "There is not enough space on the disk.\r\n"},
      {0x800401F3, "Ungültige Klassenzeichenfolge\r\n", "Invalid class string\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::SystemMessageText(c.code, MessageLanguage::German), c.german) << c.code;
    EXPECT_EQ(os::SystemMessageText(c.code, MessageLanguage::English), c.english) << c.code;
  }
}

// The prefix 0x8007 alone is not enough for a text: 0x8007FFFF has none, and neither has 0. The u
// suffix gives all the list elements one type, which the loop over a braced list needs.
TEST(SystemMessageTextTest, HasNoTextForOtherCodes) {
  for (uint32_t code : {0x80040200u, 0x80040205u, 0x12345678u, 0u, 0x8007FFFFu, 0xC0000005u}) {
    EXPECT_FALSE(os::SystemMessageText(code, MessageLanguage::German)) << code;
    EXPECT_FALSE(os::SystemMessageText(code, MessageLanguage::English)) << code;
  }
}

// LC_ALL goes before LC_MESSAGES, and that before LANG: C.UTF-8 in LC_ALL gives English although
// the other two say German. Empty variables count as unset, so "", "", "de_CH" falls through to
// LANG. With nothing set the answer is English.
TEST(SystemMessageTextTest, TheUsersLocaleChoosesTheLanguage) {
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    MessageLanguage expected;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", MessageLanguage::German},
      {nullptr, nullptr, "en_US.UTF-8", MessageLanguage::English},
      {nullptr, "de_AT.UTF-8", "en_US.UTF-8", MessageLanguage::German},
      {"C.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", MessageLanguage::English},
      {"", "", "de_CH", MessageLanguage::German},
      {nullptr, nullptr, nullptr, MessageLanguage::English},
  };
  for (const auto& c : cases) {
    // Each round restores the environment before the next one begins. The expected language
    // changes between rounds, so UserMessageLanguage must read the variables anew on each call.
    const LocaleScope scope(c.all, c.messages, c.lang);
    EXPECT_EQ(os::UserMessageLanguage(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  // Without a language argument the text follows the locale, so this scope has to live until the
  // call below.
  const LocaleScope german(nullptr, nullptr, "de_DE.UTF-8");
  EXPECT_EQ(os::SystemMessageText(0x80004003), "Ungültiger Zeiger\r\n");
}

}  // namespace
