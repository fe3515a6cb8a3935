#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/registry.h"

namespace {

struct Loaded {
  os::Registry registry;
  std::vector<std::string> warnings;
};

Loaded Load(const std::string& text) {
  Loaded loaded;
  loaded.registry.LoadText(text, "test.reg",
                           [&](const std::string& w) { loaded.warnings.push_back(w); });
  return loaded;
}

const char* kKey = "Software\\Fenrook\\ACM-Wendelkit\\Applications\\zelvant";

TEST(Registry, ReadsTextAndDwordValuesIgnoringCase) {
  const Loaded loaded = Load(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Fenrook\\ACM-Wendelkit\\Applications\\zelvant]\r\n"
      "\"LoadMenu\"=dword:00000001\r\n"
      "\"AcadLocation\"=\"C:\\\\Programme\\\\ACADM\\\\ \"\r\n"
      "[HKEY_CLASSES_ROOT\\Excel.Application]\r\n"
      "@=\"Microsoft Excel Application\"\r\n");
  EXPECT_TRUE(loaded.warnings.empty());
  const auto menu = loaded.registry.Value(os::Hive::LocalMachine, kKey, "loadmenu");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->kind, os::ValueKind::Dword);
  EXPECT_EQ(menu->dword, 1u);
  const auto location = loaded.registry.Value(
      os::Hive::LocalMachine, "SOFTWARE\\fenrook\\acm-wendelkit\\applications\\ZELVANT\\",
      "AcadLocation");
  ASSERT_TRUE(location);
  EXPECT_EQ(location->text, "C:\\Programme\\ACADM\\ ");
  EXPECT_TRUE(loaded.registry.HasKey(os::Hive::ClassesRoot, "Excel.Application"));
  EXPECT_FALSE(loaded.registry.HasKey(os::Hive::LocalMachine, "Excel.Application"));
}

TEST(Registry, SkipsEachMalformedLineWithOneWarningNamingFileAndLine) {
  struct Case {
    const char* line;
  } cases[] = {
      {"\"NoEquals\" dword:1"},
      {"\"Bad\"=dword:xyz"},
      {"\"TooLong\"=dword:123456789"},
      {"\"Open=\"text\""},
      {"\"Binary\"=hex:01,02"},
      {"\"Unterminated\"=\"abc"},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(std::string("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\K]\n") +
                               c.line + "\n\"Good\"=\"yes\"\n");
    ASSERT_EQ(loaded.warnings.size(), 1u) << c.line;
    EXPECT_EQ(loaded.warnings[0].rfind("test.reg:3: ", 0), 0u) << loaded.warnings[0];
    const auto good = loaded.registry.Value(os::Hive::LocalMachine, "K", "Good");
    ASSERT_TRUE(good) << c.line;
    EXPECT_EQ(good->text, "yes");
  }
}

TEST(Registry, ReadsUtf16FilesAsTheRegistryEditorWritesThem) {
  const std::string utf8 = "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"Ort\"=\"Müller\"\r\n";
  std::string utf16 = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    if (c >= 0xC0) {  // two-byte sequences are enough for this text
      cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    }
    utf16 += static_cast<char>(cp & 0xFF);
    utf16 += static_cast<char>(cp >> 8);
  }
  const Loaded loaded = Load(utf16);
  const auto value = loaded.registry.Value(os::Hive::LocalMachine, "K", "ort");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->text, "Müller");
}

TEST(RegKey, QueryValueRefusesTooSmallBuffersAndMissingKeys) {
  os::Registry::Machine().LoadText("[HKEY_LOCAL_MACHINE\\K]\n\"T\"=\"abcdef\"\n\"N\"=dword:0000002a\n",
                                   "m.reg");
  os::RegKey missing;
  EXPECT_FALSE(missing.Open(os::Hive::LocalMachine, "Nope"));
  os::RegKey key;
  ASSERT_TRUE(key.Open(os::Hive::LocalMachine, "k"));
  char small[4];
  uint32_t size = sizeof small;
  EXPECT_FALSE(key.QueryValue("T", nullptr, small, &size));
  EXPECT_EQ(size, 7u);
  unsigned char number[4];
  size = sizeof number;
  os::ValueKind kind = os::ValueKind::Text;
  ASSERT_TRUE(key.QueryValue("n", &kind, number, &size));
  EXPECT_EQ(kind, os::ValueKind::Dword);
  EXPECT_EQ(number[0], 0x2a);
  os::Registry::Machine().Clear();
}

}  // namespace
