// Damaged drawings: one case per repair, each made by editing a sound R2018 drawing. Each
// opens with its repair listed, keeps its entities, and saves as a drawing ezdxf audits
// clean. What cannot be repaired is refused with the reason.

#include <gtest/gtest.h>

#include <string>

#include "cad/dbentities.h"
#include "dxf_samples.h"
#include "drawing_fixtures.h"
#include "ezdxf_audit.h"
#include "temp_folder.h"

namespace {

using drawing_fixtures::EzdxfAuditOfSaved;
using drawing_fixtures::Open;
using drawing_fixtures::SourcePath;
using dxf_samples::Header;
using dxf_samples::Lines;

// Wraps the given records in a TABLES section that holds only the BLOCK_RECORD table. The table
// has handle 1, which BlockRecord() writes as the owner of its records, so the two must change
// together.
std::string Tables(const std::string& blockRecords) {
  return Lines({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"},
                {330, "0"}, {100, "AcDbSymbolTable"}, {70, "3"}}) +
         blockRecords + Lines({{0, "ENDTAB"}, {0, "ENDSEC"}});
}

// The handle given here is what Block() and the entities inside the block must name as their owner
// (330). An empty name is allowed and yields the damaged record of the "nameless block" case.
std::string BlockRecord(const std::string& handle, const std::string& name) {
  return Lines({{0, "BLOCK_RECORD"}, {5, handle}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
                {100, "AcDbBlockTableRecord"}, {2, name}});
}

// Handles 1F and 1B are fixed points for the other builders: Blocks() attaches its two blocks to
// them, and Line() puts its entity in 1F unless told otherwise.
std::string Spaces() { return BlockRecord("1F", "*Model_Space") + BlockRecord("1B", "*Paper_Space"); }

// `owner` is the handle of the block record, not of the BLOCK entity, and `entities` must name the
// same owner to count as sound. BLOCK and ENDBLK each need a handle of their own.
std::string Block(const std::string& handle, const std::string& owner, const std::string& name,
                  const std::string& entities = "") {
  return Lines({{0, "BLOCK"}, {5, handle}, {330, owner}, {100, "AcDbEntity"}, {8, "0"},
                {100, "AcDbBlockBegin"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
                {3, name}}) +
         entities +
         Lines({{0, "ENDBLK"}, {5, handle + "E"}, {330, owner}, {100, "AcDbEntity"}, {8, "0"},
                {100, "AcDbBlockEnd"}});
}

// `more` takes further blocks, placed before the section is closed. Each needs a block record of
// its own in Tables(); a block without one is itself a damage.
std::string Blocks(const std::string& more = "") {
  return Lines({{0, "SECTION"}, {2, "BLOCKS"}}) + Block("20", "1F", "*Model_Space") +
         Block("1C", "1B", "*Paper_Space") + more + Lines({{0, "ENDSEC"}});
}

// A line from 0,0 to 4,3. Damage is made through the arguments alone: an owner such as DEAD that
// no object has, an empty handle, or the same handle given twice.
std::string Line(const std::string& handle, const std::string& owner = "1F") {
  return Lines({{0, "LINE"}, {5, handle}, {330, owner}, {100, "AcDbEntity"}, {8, "0"},
                {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "4"}, {21, "3"}, {31, "0"}});
}

std::string Entities(const std::string& records) {
  return Lines({{0, "SECTION"}, {2, "ENTITIES"}}) + records + Lines({{0, "ENDSEC"}});
}

// The root dictionary is C, and its one sound entry points to dictionary D, which C owns.
// `rootEntries` lands before D starts, so it must consist of 3/350 pairs that continue C; whole
// objects belong in `more`, where they no longer change either dictionary.
std::string Objects(const std::string& rootEntries = "", const std::string& more = "") {
  return Lines({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
                {100, "AcDbDictionary"}, {281, "1"}, {3, "ACAD_GROUP"}, {350, "D"}}) +
         rootEntries +
         Lines({{0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {281, "1"}}) + more +
         Lines({{0, "ENDSEC"}});
}

// Kept apart from Objects() so that a case can put bytes behind the end of the file.
std::string Eof() { return Lines({{0, "EOF"}}); }

int LinesInModelSpace(AcDbDatabase* db) {
  Open<AcDbBlockTableRecord> space(db->modelSpaceId());
  int lines = 0;
  for (const AcDbObjectId id : space->entityIds()) {
    // An entity that does not open is skipped rather than failing here; the test then sees it as a
    // count that is too low.
    Open<AcDbObject> entity(id);
    if (entity && AcDbLine::cast(entity.get())) ++lines;
  }
  return lines;
}


// One damaged text and what must come of it. The line count shows that a repair did not pay for
// itself by dropping sound entities, or by leaving a rescued one outside model space.
struct RepairCase {
  std::string name;
  std::string text;
  std::string repair;  // a part of the line the reader reports; "" when none is needed
  int lines;           // LINE entities in model space after the repair
};

// Each text carries a single kind of damage, so the repair found can be tied to it. Example:
// "duplicate handle" writes Line("40") twice; the second gets a new handle instead of being
// dropped, so 2 lines are expected. Where only an insert, an attribute or an object is damaged,
// Line("40") is the untouched witness and the count is 1.
std::vector<RepairCase> RepairCases() {
  const std::string header = Header();
  // Covers only the two spaces. Cases with a block of their own build tables and blocks anew, so
  // that record 61 and block 60 match, or, for "missing block record", deliberately do not.
  const std::string sound = Tables(Spaces()) + Blocks();
  return {
      {"dangling owner of an entity", header + sound + Entities(Line("40", "DEAD")) + Objects() + Eof(),
       "Objekt dem Modellbereich zugeordnet", 1},
      {"dangling owner of an object",
       header + sound + Entities(Line("40")) +
           Objects("", Lines({{0, "XRECORD"}, {5, "50"}, {330, "BEEF"}, {100, "AcDbXrecord"}, {1, "x"}})) + Eof(),
       "dem Wurzelverzeichnis zugeordnet", 1},
      {"dangling dictionary entry", header + sound + Entities(Line("40")) + Objects(Lines({{3, "X"}, {350, "DEAD"}})) + Eof(),
       "Verzeichniseintrag ohne Objekt entfernt", 1},
      {"missing block record",
       header + Tables(Spaces()) + Blocks(Block("60", "61", "TEIL", Line("62", "61"))) +
           Entities(Line("40") + Lines({{0, "INSERT"}, {5, "41"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                                        {100, "AcDbBlockReference"}, {2, "TEIL"}, {10, "0"}, {20, "0"}, {30, "0"}})) +
           Objects() + Eof(),
       "Blockeintrag TEIL ergänzt", 1},
      // Taken as they are: DXF readers make a paper space and layouts where a drawing has
      // none, and what follows 0/EOF is no part of the drawing (it is kept as it was).
      {"missing paper space",
       header + Tables(BlockRecord("1F", "*Model_Space")) +
           Lines({{0, "SECTION"}, {2, "BLOCKS"}}) + Block("20", "1F", "*Model_Space") + Lines({{0, "ENDSEC"}}) +
           Entities(Line("40")) + Objects() + Eof(),
       "", 1},
      {"missing layouts", header + sound + Entities(Line("40")) + Objects() + Eof(), "", 1},
      {"nameless block",
       header + Tables(Spaces() + BlockRecord("61", "")) + Blocks(Block("60", "61", "", Line("62", "61"))) +
           Entities(Line("40")) + Objects() + Eof(),
       "Block ohne Namen", 1},
      {"insert of a missing block",
       header + sound +
           Entities(Line("40") + Lines({{0, "INSERT"}, {5, "41"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                                        {100, "AcDbBlockReference"}, {2, "FEHLT"}, {10, "0"}, {20, "0"}, {30, "0"}})) +
           Objects() + Eof(),
       "Block FEHLT fehlte", 1},
      {"duplicate handle", header + sound + Entities(Line("40") + Line("40")) + Objects() + Eof(),
       "doppeltes Handle ersetzt", 2},
      {"empty handle", header + sound + Entities(Line("40") + Line("")) + Objects() + Eof(),
       "leeres Handle ersetzt", 2},
      {"stray ENDSEC", header + sound + Lines({{0, "ENDSEC"}}) + Entities(Line("40")) + Objects() + Eof(),
       "überzähliges ENDSEC entfernt", 1},
      {"bytes after the end of file",
       header + sound + Entities(Line("40")) + Objects() + Eof() + "\x01\x02 Reste\n  0\nENDSEC\n",
       "", 1},
      {"block that inserts itself",
       header + Tables(Spaces() + BlockRecord("61", "SELBST")) +
           Blocks(Block("60", "61", "SELBST",
                        Line("62", "61") + Lines({{0, "INSERT"}, {5, "63"}, {330, "61"}, {100, "AcDbEntity"},
                                                  {8, "0"}, {100, "AcDbBlockReference"}, {2, "SELBST"},
                                                  {10, "0"}, {20, "0"}, {30, "0"}}))) +
           Entities(Line("40")) + Objects() + Eof(),
       "Block SELBST fügt sich selbst ein: Einfügung entfernt", 1},
      {"owners in a circle",
       header + sound + Entities(Line("40")) +
           Objects("", Lines({{0, "XRECORD"}, {5, "50"}, {330, "51"}, {100, "AcDbXrecord"}, {1, "a"},
                              {0, "XRECORD"}, {5, "51"}, {330, "50"}, {100, "AcDbXrecord"}, {1, "b"}})) + Eof(),
       "Besitzer im Kreis", 1},
      {"owner that is no object",
       header + sound +
           Entities(Line("40") + Lines({{0, "POLYLINE"}, {5, "41"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                                        {100, "AcDb2dPolyline"}, {66, "1"}, {70, "0"},
                                        {0, "VERTEX"}, {5, "42"}, {330, "41"}, {100, "AcDbEntity"}, {8, "0"},
                                        {100, "AcDbVertex"}, {100, "AcDb2dVertex"}, {10, "1"}, {20, "1"},
                                        {0, "SEQEND"}, {5, "43"}, {330, "41"}, {100, "AcDbEntity"}, {8, "0"}})) +
           Objects("", Lines({{0, "XRECORD"}, {5, "50"}, {330, "42"}, {100, "AcDbXrecord"}, {1, "x"}})) + Eof(),
       "dem Wurzelverzeichnis zugeordnet", 1},
      {"attribute without insert",
       header + sound +
           Entities(Line("40") + Lines({{0, "ATTRIB"}, {5, "41"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                                        {100, "AcDbText"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "x"},
                                        {100, "AcDbAttribute"}, {2, "NR"}, {70, "0"}})) +
           Objects() + Eof(),
       "ATTRIB ohne vorangehendes Objekt entfernt", 1},
  };
}

// Plain substring search, case-sensitive. An empty `part` would match the first line there is, so
// the caller handles cases without a repair separately.
bool Mentions(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(DxfRecover, EachDamageIsRepairedListedAndSavedClean) {
  TempFolder folder;
  for (const RepairCase& c : RepairCases()) {
    SCOPED_TRACE(c.name);
    dxf::ReadResult read = dxf::ReadDrawing(c.text, "damaged.dxf");
    // Stops the whole test, not just this case, because everything below dereferences the drawing.
    ASSERT_TRUE(read.drawing) << "line " << read.line << ": " << read.reason;
    // A reference into the drawing, so it is usable only while `read` lives.
    const auto& repairs = read.drawing->repairs();
    std::string listed;
    for (const std::string& line : repairs) listed += line + "\n";
    EXPECT_EQ(LinesInModelSpace(read.drawing->database()), c.lines);
    // No expected repair means that none may be listed: the reader must not report as damage what
    // it takes as it is.
    if (c.repair.empty()) {
      EXPECT_TRUE(repairs.empty()) << listed;
    } else {
      EXPECT_TRUE(Mentions(repairs, c.repair)) << listed;
      // Repaired, the drawing is never saved as the damaged bytes it was read from.
      EXPECT_EQ(read.drawing->savedFormat(), "R2018");
    }
    // The same file name serves every case, each save replacing the one before.
    const std::string path = folder.File("repaired.dxf");
    EXPECT_EQ(EzdxfAuditOfSaved(*read.drawing, path), "");
    // The second read checks the written file with the reader itself: a repair made only in
    // memory, or one that caused new damage, would be listed again here.
    dxf::ReadResult again = dxf::ReadDrawingFile(path);
    ASSERT_TRUE(again.drawing) << again.reason;
    // front() is reached only when the expectation fails, since the message is not evaluated
    // otherwise; on an empty list it would be undefined.
    EXPECT_TRUE(again.drawing->repairs().empty()) << again.drawing->repairs().front();
  }
}

// A truncated file or a broken group loses what follows, a number that is none its entity:
// OPEN refuses them and names the place, RECOVER opens the rest.
TEST(DxfRecover, ACutOffFileOpensOnlyInRecoverMode) {
  const std::string sound = Header() + Tables(Spaces()) + Blocks() + Entities(Line("40") + Line("41")) + Objects() + Eof();
  // Start of the second line's record, with "LINE" and its line break taking 5 characters and the
  // group code 5 with its break 4 more. Offset 8 thus cuts right behind the code, before its
  // value, and offset 5 puts "xx" where the code stood.
  const size_t second = sound.find("LINE\n  5\n41");
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"truncated", sound.substr(0, second + 8), "Datei endet"},
      {"broken group code", sound.substr(0, second + 5) + "xx\n41\n" + sound.substr(second + 13), "Gruppencode"},
      {"number that is none", sound.substr(0, second) + "LINE\n  5\n41\n 10\n1,5\n" + sound.substr(second + 13),
       "ungültige Zahl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a mode argument the reader is strict: the same text that is recovered below must
    // give no drawing here, and a line number above 0 to find the place.
    const dxf::ReadResult refused = dxf::ReadDrawing(c.text, "cut.dxf");
    EXPECT_FALSE(refused.drawing);
    EXPECT_GT(refused.line, 0);
    EXPECT_NE(refused.reason.find(c.reason), std::string::npos) << refused.reason;
    dxf::ReadResult recovered = dxf::ReadDrawing(c.text, "cut.dxf", dxf::ReadMode::Recover);
    ASSERT_TRUE(recovered.drawing) << recovered.reason;
    // Recovering must not be silent, since part of the drawing is gone.
    EXPECT_FALSE(recovered.drawing->repairs().empty());
    EXPECT_EQ(LinesInModelSpace(recovered.drawing->database()), 1);
  }
}

TEST(DxfRecover, WhatCannotBeRepairedIsRefusedWithTheReason) {
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  // The binary texts contain zero bytes, so their length of 36 is passed explicitly; without it
  // the string would end at the first zero. In the first, 36 bytes end after "HE", inside a value
  // that has no closing zero. In the second, the two bytes C8 00, low byte first, give the group
  // code 200 named in the message.
  const std::vector<Case> cases = {
      {"no DXF at all", "Hallo Welt\n", "keine DXF-Datei"},
      {"empty", "", "keine DXF-Datei"},
      {"unknown version", Header("AC1040") + Entities(Line("40")) + Eof(), "AC1040 wird nicht unterstützt"},
      {"binary cut off", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0HEA", 36), "Datei endet"},
      {"binary with an unknown code", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\xC8\0\0\0", 36),
       "ungültiger Gruppencode 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Recover mode must refuse these for the same reason as a plain open, instead of returning an
    // empty drawing as if something had been rescued.
    for (const dxf::ReadMode mode : {dxf::ReadMode::Open, dxf::ReadMode::Recover}) {
      const dxf::ReadResult result = dxf::ReadDrawing(c.text, "bad.dxf", mode);
      EXPECT_FALSE(result.drawing);
      EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    }
  }
}

}  // namespace
