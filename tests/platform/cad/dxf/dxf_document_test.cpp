#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/dxf/document.h"
#include "cad/dxf/record_editor.h"
#include "dxf_samples.h"

namespace {

using dxf_samples::Header;
using dxf_samples::Lines;
using dxf_samples::SmallDrawing;

std::string RoundTrip(const std::string& text) {
  const dxf::Document doc = dxf::Document::Parse(text);
  dxf::StringOutput out;
  doc.WriteTo(out);
  return out.text;
}

TEST(DxfDocument, WritesEveryWellFormedVariantBackByteForByte) {
  // Each input differs in something a writer could easily normalise away: the line ends, a byte
  // order mark, a leading comment group, bytes behind EOF, a missing last line end, the padding of
  // codes.
  const std::vector<std::string> inputs = {
      SmallDrawing("\n"),
      SmallDrawing("\r\n"),
      "\xEF\xBB\xBF" + SmallDrawing("\r\n"),
      Lines({{999, "written by a test"}}) + SmallDrawing("\n"),
      SmallDrawing("\n") + "trailing bytes after EOF\n\x1a",
      SmallDrawing("\n").substr(0, SmallDrawing("\n").size() - 1),  // no line end at the end
      // Unusual but valid layouts: unpadded and over-padded codes, blanks around values.
      "0\nSECTION\n2\nHEADER\n   9\n$ACADVER\n1\n AC1015 \n0\nENDSEC\n0\nEOF\n",
  };
  for (const std::string& input : inputs) {
    EXPECT_EQ(RoundTrip(input), input);
  }
}

TEST(DxfDocument, KnowsRecordsSectionsHandlesOwnersAndHeader) {
  const dxf::Document doc = dxf::Document::Parse(SmallDrawing("\r\n"));
  EXPECT_EQ(doc.acadVersion(), "AC1032");
  EXPECT_EQ(doc.dwgCodePage(), "ANSI_1252");
  EXPECT_EQ(doc.handseed(), 0x100u);
  EXPECT_EQ(doc.records()[doc.headerRecord()].handle, 0u);  // $HANDSEED is no record's handle
  EXPECT_EQ(doc.style().eol, "\r\n");
  EXPECT_TRUE(doc.style().padCodes);
  // Both pointers lead into the records held by doc and stay null if no such record turns up,
  // hence the ASSERT_NE before each is used.
  const dxf::Record* line = nullptr;
  const dxf::Record* unknown = nullptr;
  for (const dxf::Record& record : doc.records()) {
    if (record.type() == "LINE") line = &record;
    if (record.type() == "ACME_RECORD") unknown = &record;
  }
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->section, dxf::Section::Entities);
  EXPECT_EQ(line->handle, 0x30u);
  EXPECT_EQ(line->owner, 0x1Fu);
  EXPECT_TRUE(doc.RecordText(*line).starts_with("  0\r\nLINE\r\n"));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->section, dxf::Section::Other);
  EXPECT_EQ(doc.records().back().type(), "EOF");
}

TEST(DxfDocument, OwnerAndHandleComeFromOutsideReactorsAndData) {
  // Three 330 groups compete for the owner. B1 stands inside the braces of a 102 group and E1
  // behind the 100 marker, where the object's own data begins, which leaves C1. In the same way
  // 5/A1 is the handle and 5/D1 is data.
  const std::string text =
      Header() + Lines({{0, "SECTION"}, {2, "OBJECTS"}, {0, "XRECORD"}, {5, "A1"},
                        {102, "{ACAD_REACTORS"}, {330, "B1"}, {102, "}"}, {330, "C1"},
                        {100, "AcDbXrecord"}, {5, "D1"}, {330, "E1"}, {0, "ENDSEC"}, {0, "EOF"}});
  const dxf::Document doc = dxf::Document::Parse(text);
  // Header() supplies records 0 and 1, the SECTION that opens OBJECTS is 2, so the XRECORD is 3.
  const dxf::Record& xrecord = doc.records()[3];
  EXPECT_EQ(xrecord.type(), "XRECORD");
  EXPECT_EQ(xrecord.handle, 0xA1u);
  EXPECT_EQ(xrecord.owner, 0xC1u);
}

TEST(DxfDocument, RejectsDamagedFilesWithLineAndReason) {
  struct Case {
    std::string name;
    std::string text;
    int line;
    std::string reason;
  };
  const std::string drawing = SmallDrawing("\n");
  const std::string objects = Lines({{0, "SECTION"}, {2, "OBJECTS"}});
  const std::vector<Case> cases = {
      {"empty", "", 1, "keine DXF-Datei"},
      {"plain text", "Hello, world\nthis is no drawing\n", 1, "keine DXF-Datei"},
      {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), 1, "keine DXF-Datei"},
      {"binary dxf", "AutoCAD Binary DXF\r\n\x1a", 1, "binäre DXF-Datei"},
      {"first group not 0", "2\nHEADER\n", 1, "keine DXF-Datei"},
      {"truncated", drawing.substr(0, drawing.size() / 2), 0, "Datei endet"},
      {"truncated in a value", drawing.substr(0, drawing.find("AcDbLine") + 4), 0, "Datei endet"},
      {"truncated in a code", drawing.substr(0, drawing.find("AcDbLine") + 10), 0, "Datei endet"},
      {"no EOF", drawing.substr(0, drawing.rfind("  0\nEOF")), 0, "Datei endet vor 0/EOF"},
      {"broken code", Header() + "  0\nSECTION\nzwei\nTABLES\n", 21, "ungültiger Gruppencode"},
      {"oversized value", Header() + "  0\nSECTION\n  2\n" + std::string(100000, 'X') + "\n", 22,
       "Wert zu lang"},
      {"record outside section", Header() + Lines({{0, "LINE"}, {0, "EOF"}}), 19,
       "SECTION erwartet, \"LINE\" gefunden"},
      {"section in section", Header() + Lines({{0, "SECTION"}, {2, "A"}, {0, "SECTION"}, {0, "EOF"}}), 23,
       "ENDSEC fehlt"},
      {"table without end", Header() + Lines({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},
                                              {2, "LAYER"}, {0, "ENDSEC"}, {0, "EOF"}}),
       27, "ENDTAB fehlt"},
      {"block without end", Header() + Lines({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"},
                                              {0, "BLOCK"}, {0, "ENDSEC"}, {0, "EOF"}}),
       25, "ENDBLK fehlt"},
      {"unsupported version", Header("AC1009") + Lines({{0, "EOF"}}), 1, "AC1009 wird nicht"},
      {"no version", Lines({{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}, {0, "EOF"}}), 1,
       "$ACADVER"},
      {"no header", Lines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}}), 1,
       "HEADER-Abschnitt fehlt"},
      {"bad handle", Header() + objects + Lines({{0, "DICTIONARY"}, {5, "XYZ"}}), 26,
       "ungültiges Handle \"XYZ\""},
      {"bad owner", Header() + objects + Lines({{0, "DICTIONARY"}, {5, "C"}, {330, "-"}}), 28,
       "ungültiges Handle"},
      {"duplicate handle", Header() + objects + Lines({{0, "DICTIONARY"}, {5, "C"},
                                                       {0, "DICTIONARY"}, {5, "c"}, {0, "ENDSEC"},
                                                       {0, "EOF"}}),
       27, "Handle C kommt doppelt vor"},
  };
  for (const Case& c : cases) {
    try {
      dxf::Document::Parse(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const dxf::DxfError& error) {
      if (c.line > 0) {
        EXPECT_EQ(error.line(), c.line) << c.name;
      }
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

TEST(DxfRecordEditor, ChangesOnlyTheGroupsItIsToldToAndFollowsTheFileStyle) {
  const std::string original = "  0\r\nATTRIB\r\n  5\r\n2A\r\n 10\r\n1.50\r\n  1\r\n alt \r\n";
  dxf::Style style;
  style.eol = "\r\n";
  dxf::RecordEditor editor(original, 40, style);
  ASSERT_EQ(editor.groups().size(), 4u);
  EXPECT_EQ(editor.ToText(), original);
  // The new value replaces the old one together with the blanks around it, while 1.50 in the
  // untouched group keeps its trailing zero.
  editor.SetValue(editor.Find(1), "neu");
  editor.Append(2, "TAG");
  EXPECT_EQ(editor.ToText(), "  0\r\nATTRIB\r\n  5\r\n2A\r\n 10\r\n1.50\r\n  1\r\nneu\r\n  2\r\nTAG\r\n");
  // Groups are numbered on from the 40 given for the record's first line, two lines each: 40, 42,
  // 44.
  EXPECT_EQ(editor.groups()[2].line, 44);
}

// Whatever was done to the other groups, a group that stands as it was read is written with
// its own bytes, and one that changed with the new value between its line ends as read.
TEST(DxfRecordEditor, WritesEachGroupAsReadUnlessItChanged) {
  const std::string original = "  0\r\nATTRIB\r\n  5\r\n2A\r\n 10\r\n1.50\r\n  1\r\n alt \r\n";
  dxf::Style style;
  style.eol = "\n";
  struct Case {
    const char* name;
    void (*edit)(dxf::RecordEditor&);
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a value set", [](dxf::RecordEditor& e) { e.SetValue(2, "2.5"); },
       "  0\r\nATTRIB\r\n  5\r\n2A\r\n 10\r\n2.5\r\n  1\r\n alt \r\n"},
      {"a value set to what it was", [](dxf::RecordEditor& e) { e.SetValue(3, " alt "); }, original},
      {"a value changed in place", [](dxf::RecordEditor& e) { e.groups()[1].value = "2B"; },
       "  0\r\nATTRIB\r\n  5\r\n2B\r\n 10\r\n1.50\r\n  1\r\n alt \r\n"},
      {"a group erased", [](dxf::RecordEditor& e) { e.Erase(1); },
       "  0\r\nATTRIB\r\n 10\r\n1.50\r\n  1\r\n alt \r\n"},
      {"groups swapped", [](dxf::RecordEditor& e) { std::swap(e.groups()[2], e.groups()[3]); },
       "  0\r\nATTRIB\r\n  5\r\n2A\r\n  1\r\n alt \r\n 10\r\n1.50\r\n"},
      {"a group inserted", [](dxf::RecordEditor& e) { e.Insert(1, 8, "0"); },
       "  0\r\nATTRIB\r\n  8\n0\n  5\r\n2A\r\n 10\r\n1.50\r\n  1\r\n alt \r\n"},
  };
  for (const Case& c : cases) {
    dxf::RecordEditor editor(original, 40, style);
    c.edit(editor);
    EXPECT_EQ(editor.ToText(), c.expected) << c.name;
  }
  // A last line without its line end gets the file's.
  const std::string cutText = original.substr(0, original.size() - 2);
  dxf::RecordEditor cut(cutText, 40, style);
  EXPECT_EQ(cut.ToText(), cutText + "\n");
}

}  // namespace
