/*
 * Loads a short .reg text into the shared machine registry and checks two readers: what they
 * return tells whether the key was there, while the output argument tells what became of the
 * value. A text that is missing or of another type is emptied, whereas a number keeps its old
 * content; TearDown clears the registry for the next test.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/registry_values.h"
#include "os/registry.h"

namespace {

class RegistryValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::Registry::Machine().LoadText(
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Test]\n"
        "\"Blanks\"=\"C:\\\\ACAD\\\\  \"\n"
        "\"Number\"=dword:00000002\n"
        "\"NumberAsText\"=\"1\"\n"
        "\"Long\"=\"" + std::string(600, 'x') + "  \"\n",
        "test.reg");
  }
  void TearDown() override { os::Registry::Machine().Clear(); }
};

TEST_F(RegistryValuesTest, TextsLoseTrailingBlanksAndMissingValuesAreEmpty) {
  std::string text = "old";
  EXPECT_TRUE(ReadRegistryText("Software\\Test", "Blanks", text));
  EXPECT_EQ(text, "C:\\ACAD\\");
  text = "old";
  EXPECT_TRUE(ReadRegistryText("Software\\Test", "Missing", text));
  EXPECT_EQ(text, "");
  text = "old";
  EXPECT_TRUE(ReadRegistryText("Software\\Test", "Number", text));  // not a text
  EXPECT_EQ(text, "");
  EXPECT_TRUE(ReadRegistryText("Software\\Test", "Long", text));  // longer than 511 bytes
  EXPECT_EQ(text, std::string(600, 'x'));
  text = "old";
  EXPECT_FALSE(ReadRegistryText("Software\\Nothing", "Blanks", text));
  EXPECT_EQ(text, "old");
}

TEST_F(RegistryValuesTest, NumbersChangeOnlyWhenANumberWasRead) {
  struct Case {
    const char* key;
    const char* name;
    bool opened;
    uint32_t expected;
  } cases[] = {
      {"Software\\Test", "Number", true, 2},
      {"Software\\Test", "Missing", true, 77},
      {"Software\\Test", "NumberAsText", true, 77},
      {"Software\\Nothing", "Number", false, 77},
  };
  for (const Case& c : cases) {
    // Starts at 77, a value no case stores, so an unwanted write would show.
    uint32_t number = 77;
    EXPECT_EQ(ReadRegistryNumber(c.key, c.name, number), c.opened) << c.name;
    EXPECT_EQ(number, c.expected) << c.name;
  }
}

TEST(OsVersion, IsOfTheNtFamilyFiveOrLater) { EXPECT_TRUE(IsNtFiveOrLater()); }

}  // namespace
