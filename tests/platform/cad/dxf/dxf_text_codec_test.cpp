#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/dxf/text_codec.h"

namespace {

TEST(DxfTextCodec, ChoosesTheEncodingFromVersionAndCodePage) {
  // From AC1021 on, the text is Unicode whatever the code page says; AC1018 and AC1015 still go by
  // the code page.
  EXPECT_TRUE(dxf::TextCodec::ForDrawing("AC1021", "ANSI_1252").isUnicode());
  EXPECT_TRUE(dxf::TextCodec::ForDrawing("AC1032", "").isUnicode());
  EXPECT_EQ(dxf::TextCodec::ForDrawing("AC1018", "ANSI_1252").charset(), "CP1252");
  // Code page names are matched without regard to case.
  EXPECT_EQ(dxf::TextCodec::ForDrawing("AC1015", "ansi_1251").charset(), "CP1251");
  EXPECT_EQ(dxf::TextCodec::ForDrawing("AC1015", "DOS850").charset(), "CP850");
  // Unknown or missing code pages are read as the usual ANSI_1252.
  EXPECT_EQ(dxf::TextCodec::ForDrawing("AC1015", "ANSI_99999").charset(), "CP1252");
  EXPECT_EQ(dxf::TextCodec::ForDrawing("AC1015", "KLINGON").charset(), "CP1252");
  EXPECT_EQ(dxf::TextCodec::ForDrawing("AC1015", "").charset(), "CP1252");
}

TEST(DxfTextCodec, ReadsAndWritesTextsOfEachEncoding) {
  struct Case {
    std::string version;
    std::string codePage;
    std::string file;   // as stored in the file
    std::string utf8;   // as the program sees it
    bool writesBack;    // Encode(utf8) gives `file` again
  };
  const std::vector<Case> cases = {
      {"AC1015", "ANSI_1252", "Gr\xF6\xDF" "e \x80", "Größe €", true},
      {"AC1015", "ANSI_1252", "Welle \\U+03A9", "Welle Ω", true},
      {"AC1015", "ANSI_1252", "\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80", true},
      {"AC1015", "ANSI_1252", "\\U+12G4 \\U+DC00", "\\U+12G4 \\U+DC00", true},  // no escapes
      {"AC1018", "ANSI_1251", "\xC2\xE0\xEB", "Вал", true},
      {"AC1018", "ANSI_1251", "Gr\\U+00F6\\U+00DF", "Größ", true},
      {"AC1015", "ANSI_1250", "\xB9", "ą", true},
      {"AC1032", "ANSI_1252", "Größe Ω", "Größe Ω", true},
      {"AC1032", "ANSI_1252", "Welle \\U+03A9", "Welle Ω", false},
      {"AC1032", "ANSI_1252", "Gr\xF6\xDF" "e", "Größe", false},  // not UTF-8: read as 1252
      {"AC1015", "ANSI_1252", "plain ASCII", "plain ASCII", true},
      // Backslashes of MTEXT codes are no escapes; one after them still is.
      {"AC1032", "ANSI_1252", "Zeile 1\\PZeile 2", "Zeile 1\\PZeile 2", true},
      {"AC1015", "ANSI_1252", "Zeile 1\\PZeile 2", "Zeile 1\\PZeile 2", true},
      {"AC1032", "ANSI_1252", "\\A1;\\P\\U+03A9", "\\A1;\\PΩ", false},
      {"AC1015", "ANSI_1252", "\\P\\U+03A9 \\", "\\PΩ \\", true},
      {"AC1018", "ANSI_1251", "\\P\\U+00F6", "\\Pö", true},
      // Long enough to be looked at eight bytes at a time, with the byte that counts late.
      {"AC1032", "ANSI_1252", "Werkstoff 1.4301 poliert, Rz 6.3", "Werkstoff 1.4301 poliert, Rz 6.3", true},
      {"AC1015", "ANSI_1252", "Werkstoff 1.4301 geh\xE4rtet: \xE4", "Werkstoff 1.4301 gehärtet: ä", true},
      {"AC1015", "ANSI_1252", "Werkstoff 1.4301 poliert \\U+00E4", "Werkstoff 1.4301 poliert ä", false},
  };
  for (const Case& c : cases) {
    const dxf::TextCodec codec = dxf::TextCodec::ForDrawing(c.version, c.codePage);
    EXPECT_EQ(codec.Decode(c.file), c.utf8) << c.version << " " << c.codePage << " " << c.file;
    EXPECT_TRUE(codec.DecodesTo(c.file, c.utf8)) << c.file;
    EXPECT_FALSE(codec.DecodesTo(c.file, c.utf8 + "x")) << c.file;
    EXPECT_FALSE(codec.DecodesTo(c.file + "x", c.utf8)) << c.file;
    if (c.writesBack) {
      EXPECT_EQ(codec.Encode(c.utf8), c.file) << c.utf8;
    }
  }
}

TEST(DxfTextCodec, EncodesWhatTheCodePageLacksAsEscapes) {
  const dxf::TextCodec codec = dxf::TextCodec::ForDrawing("AC1015", "ANSI_1252");
  EXPECT_EQ(codec.Encode("Ø 20 ± 0,1 ≤ Ω"), "\xD8 20 \xB1 0,1 \\U+2264 \\U+03A9");
  // The byte FF cannot occur in UTF-8, so it has no code point to escape and becomes a question
  // mark.
  EXPECT_EQ(codec.Encode("bad \xFF byte"), "bad ? byte");
}

}  // namespace
