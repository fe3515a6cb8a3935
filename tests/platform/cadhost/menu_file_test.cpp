// Menu files: sections, items, submenus and macros; the encodings a menu file comes in;
// and the limits that keep a hostile menu file from costing more than a real one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "menu_file.h"
#include "temp_folder.h"

namespace {

using cadhost::MenuFileFailure;
using cadhost::PullDownMenu;

std::vector<PullDownMenu> Parsed(std::string_view text) {
  std::string reason;
  auto menus = cadhost::ParseMenuText(text, reason);
  EXPECT_TRUE(menus) << reason;
  return menus ? *menus : std::vector<PullDownMenu>{};
}

TEST(MenuFile, PullDownSectionsItemsAndSubmenus) {
  const auto menus = Parsed(
      "// Kommentar\n***POP1\n[&Eins]\n[A]^C^CA\n[->B]\n[->C]\n[<-<-D]^C^CD\n[E]E;\n"
      "***POP2\n**NAME\nID_X [Zwei]\n[\xC4nderung]\n***HELPSTRINGS\nID_X [Hilfe]\n");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].title, "&Eins");
  ASSERT_EQ(menus[0].items.size(), 3u);  // A, B (with C, with D), E
  EXPECT_EQ(menus[0].items[1].label, "B");
  ASSERT_EQ(menus[0].items[1].children.size(), 1u);
  EXPECT_EQ(menus[0].items[1].children[0].children.at(0).macro, "^C^CD");
  EXPECT_EQ(menus[0].items[2].label, "E");
  EXPECT_EQ(menus[1].title, "Zwei");
  EXPECT_EQ(menus[1].items.at(0).label, "Änderung");  // the Windows code page
}

TEST(MenuFile, MacrosCancelThenTypeTheirLines) {
  struct Case {
    const char* macro;
    int cancels;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::vector<Case>{{"^C^CREX", 2, {"REX"}},
                                         {"^c^cZELVANT;Export;", 2, {"ZELVANT", "Export"}},
                                         {"SAVEAS;;x.dxf", 0, {"SAVEAS", "", "x.dxf"}},
                                         {"", 0, {}}}) {
    const cadhost::MacroSteps steps = cadhost::ParseMacro(c.macro);
    EXPECT_EQ(steps.cancels, c.cancels) << c.macro;
    EXPECT_EQ(steps.lines, c.lines) << c.macro;
  }
}

// A menu file is read as a journal is: with or without a byte-order mark, in UTF-16 of
// either byte order, and what is no UTF-8 in the Windows code page.
TEST(MenuFile, IsDecodedAsEveryTextFileOfTheHost) {
  const std::string menu = "***POP1\r\n[Änderung]\r\n[€ Preis]^C^CBOM\r\n";
  auto utf16 = [&](bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : u"***POP1\r\n[Änderung]\r\n[€ Preis]^C^CBOM\r\n") {
      if (c == 0) break;
      const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
      out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{{"UTF-8", menu},
                                         {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + menu},
                                         {"UTF-16 little endian", utf16(false)},
                                         {"UTF-16 big endian", utf16(true)},
                                         {"Windows-1252", "***POP1\r\n[\xC4nderung]\r\n[\x80 Preis]^C^CBOM\r\n"}}) {
    SCOPED_TRACE(c.what);
    const auto menus = Parsed(c.bytes);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].title, "Änderung");
    ASSERT_EQ(menus[0].items.size(), 1u);
    EXPECT_EQ(menus[0].items[0].label, "€ Preis");
    EXPECT_EQ(menus[0].items[0].macro, "^C^CBOM");
  }
}

// Menus as big as the limits load; one step beyond is refused whole with the reason, and a
// million levels or items cost no more than the first step beyond.
TEST(MenuFile, MenusBeyondTheLimitsAreRefusedWithTheReason) {
  auto nested = [](size_t levels) {
    std::string text = "***POP1\n[Tief]\n";
    for (size_t i = 0; i < levels; ++i) text += "[->Ebene]\n";
    return text + "[Boden]BOM\n";
  };
  auto items = [](size_t count) {
    std::string text = "***POP1\n[Lang]\n";
    for (size_t i = 0; i < count; ++i) text += "[x]X\n";
    return text;
  };
  auto pullDowns = [](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "***POP" + std::to_string(i + 1) + "\n[M]\n[x]X\n";
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    const char* reason;  // null: loads
  };
  const std::vector<Case> cases = {
      {"as deep as allowed", nested(cadhost::kMaxMenuDepth), nullptr},
      {"one level deeper", nested(cadhost::kMaxMenuDepth + 1), "tiefer als 8 Ebenen"},
      {"a million levels", nested(1'000'000), "tiefer als 8 Ebenen"},
      {"as many items as allowed", items(cadhost::kMaxMenuItems), nullptr},
      {"a million items", items(1'000'000), "mehr als 10000 Menüeinträge"},
      {"as many pull-downs as allowed", pullDowns(cadhost::kMaxPullDowns), nullptr},
      {"a hundred thousand pull-downs", pullDowns(100'000), "mehr als 100 Pull-down-Menüs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reason;
    const auto menus = cadhost::ParseMenuText(c.text, reason);
    if (c.reason == nullptr) {
      EXPECT_TRUE(menus) << reason;
    } else {
      EXPECT_FALSE(menus);
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
  }
  // The deepest item allowed is there, at its depth.
  std::string reason;
  const auto deep = cadhost::ParseMenuText(nested(cadhost::kMaxMenuDepth), reason);
  ASSERT_TRUE(deep);
  const cadhost::MenuItem* item = &deep->at(0).items.at(0);
  for (int level = 1; level < cadhost::kMaxMenuDepth; ++level) item = &item->children.at(0);
  EXPECT_EQ(item->children.at(0).label, "Boden");
}

// Only regular files are read, and one larger than the limit is refused before it is read
// (a sparse file costs nothing here).
TEST(MenuFile, FilesThatAreNoMenuAreRefusedUnread) {
  const TempFolder folder;
  const std::string big = folder.File("gross.mns");
  { std::ofstream(big) << "***POP1\n[Groß]\n"; }
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(cadhost::kMaxMenuFileSize) + 1), 0);
  const std::string fifo = folder.File("rohr.mns");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string fits = folder.File("passt.mns");
  { std::ofstream(fits) << "***POP1\n[Passt]\n"; }
  ASSERT_EQ(::truncate(fits.c_str(), static_cast<off_t>(cadhost::kMaxMenuFileSize)), 0);
  struct Case {
    const char* what;
    std::string path;
    bool missing;
    const char* reason;  // null: loads
  };
  for (const Case& c : std::vector<Case>{{"larger than the limit", big, false, "größer als 16 MiB"},
                                         {"a named pipe", fifo, false, "keine gewöhnliche Datei"},
                                         {"a folder", folder.Path(), false, "keine gewöhnliche Datei"},
                                         {"not there", folder.File("fehlt.mns"), true, "nicht gefunden"},
                                         {"as large as allowed", fits, false, nullptr}}) {
    SCOPED_TRACE(c.what);
    MenuFileFailure failure;
    const auto menus = cadhost::ReadMenuFile(c.path, failure);
    if (c.reason == nullptr) {
      ASSERT_TRUE(menus) << failure.reason;
      EXPECT_EQ(menus->at(0).title, "Passt");
      continue;
    }
    EXPECT_FALSE(menus);
    EXPECT_EQ(failure.missing, c.missing);
    EXPECT_NE(failure.reason.find(c.reason), std::string::npos) << failure.reason;
  }
}

}  // namespace
