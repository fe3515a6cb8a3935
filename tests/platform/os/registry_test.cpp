/*
 * Checks how os::Registry turns registry text into keys and values, and how os::RegKey reads them
 * back. The text tests pass their input through Load, which gathers the warnings next to the
 * registry, so that a test can check both what was kept and what was reported. RegKey looks in
 * Registry::Machine(), which is shared by the process, so its test fills that registry first and
 * clears it at the end. Utf16 and WithLineEnds turn one text into several encodings that must all
 * load alike.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/registry.h"
#include "temp_folder.h"

namespace {

struct Loaded {
  os::Registry registry;
  std::vector<std::string> warnings;
};

Loaded Load(const std::string& text) {
  Loaded loaded;
  // The name only serves to label warnings here; the content comes from `text` and no such file is
  // opened.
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
  // The lookup differs from the loaded key in case and ends with a backslash, and must still find
  // it.
  const auto location = loaded.registry.Value(
      os::Hive::LocalMachine, "SOFTWARE\\fenrook\\acm-wendelkit\\applications\\ZELVANT\\",
      "AcadLocation");
  ASSERT_TRUE(location);
  // Backslashes are escaped twice above: four in the source are two in the registry text and one
  // in the value. The blank before the closing quote belongs to the value and must not be trimmed.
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
      // For example ü is C3 BC: (0x03 << 6) | 0x3C gives 0xFC, written below as the bytes FC 00,
      // low byte first.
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
  // RegKey::Open takes no registry argument, so the keys must be put into the shared one before it
  // is called.
  os::Registry::Machine().LoadText("[HKEY_LOCAL_MACHINE\\K]\n\"T\"=\"abcdef\"\n\"N\"=dword:0000002a\n",
                                   "m.reg");
  os::RegKey missing;
  EXPECT_FALSE(missing.Open(os::Hive::LocalMachine, "Nope"));
  os::RegKey key;
  ASSERT_TRUE(key.Open(os::Hive::LocalMachine, "k"));
  char small[4];
  // On input the size is the room in the buffer, on return the bytes needed: "abcdef" takes six
  // and its terminating zero one, hence 7 even though the call fails.
  uint32_t size = sizeof small;
  EXPECT_FALSE(key.QueryValue("T", nullptr, small, &size));
  EXPECT_EQ(size, 7u);
  unsigned char number[4];
  // The refused call left 7 in `size`, so it must be set again to the real size of this buffer.
  size = sizeof number;
  // Starts as the wrong kind, so that the check for Dword proves that the call wrote it.
  os::ValueKind kind = os::ValueKind::Text;
  ASSERT_TRUE(key.QueryValue("n", &kind, number, &size));
  EXPECT_EQ(kind, os::ValueKind::Dword);
  EXPECT_EQ(number[0], 0x2a);
  os::Registry::Machine().Clear();
}

// UTF-8 (BMP characters and pairs of four bytes) as UTF-16 code units in either byte order.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string out;
  auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. The input must hold whole sequences, as the next loop reads the following bytes
    // unchecked.
    char32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (cp >= 0x10000) {
      // Code points beyond the BMP become a surrogate pair. F0 9D 84 9E is U+1D11E; less 0x10000
      // that leaves 0xD11E, whose upper bits give D834 and lower ten bits DD1E.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// Works on single bytes, so it must run before Utf16: afterwards an inserted line end would be one
// byte wide and shift all the code units behind it.
std::string WithLineEnds(std::string text, const std::string& end) {
  std::string out;
  for (const char c : text) out += c == '\n' ? end : std::string(1, c);
  return out;
}

// The same registry in every form other programs write it gives the same values.
TEST(Registry, ReadsEveryEncodingAndLineEndAlike) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\K]\n"
      "\"Ort\"=\"Müller \xF0\x9D\x84\x9E\"\n\"N\"=dword:0000002a\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8, LF", text},
      {"UTF-8, CR LF", WithLineEnds(text, "\r\n")},
      {"UTF-8, CR", WithLineEnds(text, "\r")},
      {"UTF-8 mit BOM, CR", "\xEF\xBB\xBF" + WithLineEnds(text, "\r")},
      {"UTF-16 LE mit BOM, CR LF", "\xFF\xFE" + Utf16(WithLineEnds(text, "\r\n"), false)},
      {"UTF-16 LE ohne BOM", Utf16(text, false)},
      {"UTF-16 BE mit BOM", "\xFE\xFF" + Utf16(text, true)},
      {"UTF-16 BE ohne BOM, CR", Utf16(WithLineEnds(text, "\r"), true)},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.bytes);
    // front() is evaluated only when the expectation fails, and then there is at least one
    // warning; on an empty vector the call would be undefined.
    EXPECT_TRUE(loaded.warnings.empty()) << c.name << ": " << loaded.warnings.front();
    const auto place = loaded.registry.Value(os::Hive::LocalMachine, "K", "Ort");
    const auto number = loaded.registry.Value(os::Hive::LocalMachine, "K", "N");
    ASSERT_TRUE(place && number) << c.name;
    EXPECT_EQ(place->text, "Müller \xF0\x9D\x84\x9E") << c.name;
    EXPECT_EQ(number->dword, 42u) << c.name;
  }
}

// A folder, a missing file or one beyond the size of any registry (a sparse file here) is
// no registry, and the caller hears why.
TEST(Registry, FolderOrMissingFileLoadsNothingAndSaysWhy) {
  const TempFolder scratch("registry_test");
  const std::filesystem::path folder = scratch.Path();
  { std::ofstream(folder / "riesig.reg") << "[HKEY_LOCAL_MACHINE\\K]\n"; }
  // One byte over the limit is the smallest size to be refused. The file begins with a valid key,
  // so its size is the only reason to reject it.
  std::filesystem::resize_file(folder / "riesig.reg", os::kMaxRegistryFileSize + 1);
  struct Case {
    std::filesystem::path path;
    const char* reason;
  } cases[] = {{folder, "ist ein Ordner"},
               {folder / "fehlt.reg", "nicht gefunden"},
               {folder / "riesig.reg", "ist größer als 16 MiB"}};
  for (const Case& c : cases) {
    os::Registry registry;
    // Key K is loaded beforehand to show that a failed LoadFile also drops what the registry held,
    // instead of leaving the old content in place.
    registry.LoadText("[HKEY_LOCAL_MACHINE\\K]\n", "alt.reg");
    std::string reason;
    EXPECT_FALSE(registry.LoadFile(c.path.string(), {}, &reason)) << c.path;
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(registry.HasKey(os::Hive::LocalMachine, "K"));
  }
}

}  // namespace
