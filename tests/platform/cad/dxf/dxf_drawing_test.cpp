#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/dbdict.h"
#include "cad/dbentities.h"
#include "cad/dxf/document.h"
#include "cad/dxf/text_format.h"
#include "drawing_fixtures.h"
#include "dxf_samples.h"

namespace {

using drawing_fixtures::BlockId;
using drawing_fixtures::Open;
using drawing_fixtures::Read;
using drawing_fixtures::WelleText;
using drawing_fixtures::Written;
using dxf_samples::Header;
using dxf_samples::Lines;

// Splits at the line feed only, so lines of a CRLF text keep their \r at the end, and expected
// values must include it. A final line feed does not produce an empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Line numbers (1-based) at which two texts differ; texts of different length fail.
std::vector<size_t> ChangedLines(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = SplitLines(before), b = SplitLines(after);
  // This only records a failure and goes on, which is why the loop below stops at the shorter
  // text. Lines are compared by position, so one inserted line would make nearly everything after
  // it count as changed.
  EXPECT_EQ(a.size(), b.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) changed.push_back(i + 1);
  }
  return changed;
}

// A drawing with a stray record between a block reference and its attributes (found by
// fuzzing): the attributes still belong to the reference and nothing is added on writing.
std::string Odd(std::string text) {
  // The pattern and its replacement are both 8 characters, so only the type of the first ATTRIB
  // changes and everything behind it stays in place. The text needs plain line feeds and at least
  // one ATTRIB; without a match, replace throws std::out_of_range.
  text.replace(text.find("\nATTRIB\n"), 8, "\nENDTAB\n");
  return text;
}

std::string WithoutLastByte(std::string text) {
  text.pop_back();
  return text;
}

constexpr const char* kFremd = "tests/platform/cad/dxf/data/fremd.dxf";

// Returns the id of the last reference to SCHRIFTFELD, or the null id if there is none. The block
// definition must exist, as it is used without a check; it is closed again on return, and callers
// open the id themselves.
AcDbObjectId TitleBlockInsert(AcDbDatabase* db) {
  Open<AcDbBlockTableRecord> block(BlockId(db, "SCHRIFTFELD"));
  AcDbObjectIdArray refs;
  block->getBlockReferenceIds(refs);
  return refs.empty() ? AcDbObjectId::kNull : refs.last();
}

TEST(DxfDrawing, WritesUnchangedDrawingsBackByteForByte) {
  const std::string fremd = drawing_fixtures::FileText(drawing_fixtures::SourcePath(kFremd));
  // FileText gives an empty string for a file it cannot open, so a wrong source directory shows up
  // here and not as a reading error further down.
  ASSERT_FALSE(fremd.empty());
  const std::vector<std::string> inputs = {WelleText(), drawing_fixtures::WithCrLf(WelleText()),
                                           fremd, drawing_fixtures::WithCrLf(fremd), Odd(WelleText()),
                                           dxf_samples::SmallDrawing("\r\n"),
                                           dxf_samples::SmallDrawing("\n", "AC1015"),
                                           // a CRLF drawing that lost its very last line feed
                                           WithoutLastByte(drawing_fixtures::WithCrLf(WelleText()))};
  for (const std::string& input : inputs) {
    const auto drawing = Read(input);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(Written(*drawing), input);
    // Counts what reading and writing left open; a missing close() in either would show here even
    // though the text is right.
    EXPECT_EQ(drawing->database()->openObjectCount(), 0);
  }
}

// A drawing whose objects are as read still gets the header it needs: a handle seed raised
// since reading is written, every record stays as it was.
TEST(DxfDrawing, AnUnchangedDrawingIsSavedWithItsRaisedHandleSeed) {
  const std::string input = dxf_samples::SmallDrawing("\n");
  const auto drawing = Read(input);
  ASSERT_TRUE(drawing);
  drawing->database()->setHandseed(0x500);
  std::string expected = input;
  const std::string seed = "$HANDSEED\n  5\n100\n";
  ASSERT_NE(expected.find(seed), std::string::npos);
  expected.replace(expected.find(seed), seed.size(), "$HANDSEED\n  5\n500\n");
  EXPECT_EQ(Written(*drawing), expected);
}

TEST(DxfDrawing, ModelsBlocksInsertsAttributesAndShapes) {
  const auto drawing = Read(WelleText());
  ASSERT_TRUE(drawing);
  AcDbDatabase* db = drawing->database();
  {
    // The name is in lower case on purpose while the other lookups use SCHRIFTFELD: block names
    // are found without regard to case.
    Open<AcDbBlockTableRecord> title(BlockId(db, "schriftfeld"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->hasAttributeDefinitions());
    EXPECT_FALSE(title->isAnonymous());
    Open<AcDbBlockTableRecord> frame(BlockId(db, "RAHMEN"));
    EXPECT_FALSE(frame->hasAttributeDefinitions());
  }
  Open<AcDbBlockReference> insert(TitleBlockInsert(db));
  ASSERT_TRUE(insert);
  EXPECT_EQ(insert->blockTableRecord(), BlockId(db, "SCHRIFTFELD"));
  EXPECT_EQ(insert->ownerId(), db->modelSpaceId());
  std::map<std::string, std::string> values;
  for (const AcDbObjectId id : insert->attributeIds()) {
    Open<AcDbAttribute> attribute(id);
    values[attribute->tagName()] = attribute->text();
    // The way back from handle to id must lead to the same object, attributes included, although
    // they belong to the insert and are not listed among the block's entities.
    EXPECT_EQ(db->objectIdOfHandle(id.handle()), id);
  }
  EXPECT_EQ(values["BEARBEITER"], "M. Köhler");       // ANSI_1252 byte
  EXPECT_EQ(values["BENENNUNG2"], "komplett, Ø40 h6");
  EXPECT_EQ(values["DATUM"], "14.03.2025");
  // Indexing the map with a tag it lacks would add an entry, so this count also catches a tag that
  // was missing in the checks above.
  EXPECT_EQ(values.size(), 5u);

  // The shaft drawing, and apart from it on their layer the part references: a balloon
  // (POSNUMMER with the position number, linked to its row) and a leader for every BOM row
  // with a part (row 15 has none).
  std::map<std::string, int> kinds, references;
  // A set drops repeated numbers. Together with the count of 15 balloons below, its 15 distinct
  // entries (1 to 14 and 16) prove that no position is shown twice.
  std::set<std::string> positions;
  Open<AcDbBlockTableRecord> model(db->modelSpaceId());
  for (const AcDbObjectId id : model->entityIds()) {
    Open<AcDbEntity> entity(id);
    if (entity->layer() == "POSITIONEN") {
      references[entity->isA()->name()]++;
      if (auto* balloon = AcDbBlockReference::cast(entity.get())) {
        EXPECT_EQ(balloon->blockTableRecord(), BlockId(db, "POSNUMMER"));
        EXPECT_NE(balloon->bomRowHandle(), 0u);  // linked to its row
        ASSERT_EQ(balloon->attributeIds().size(), 1u);
        Open<AcDbAttribute> number(balloon->attributeIds()[0]);
        EXPECT_EQ(number->tagName(), "POSNR");
        positions.insert(number->text());
      }
      // Keeps the part references out of kinds, which counts the shaft drawing alone.
      continue;
    }
    kinds[entity->isA()->name()]++;
    // The second cast keeps arcs out, so only full circles must have their centre at x = 300.
    if (auto* circle = AcDbCircle::cast(entity.get()); circle && !AcDbArc::cast(circle)) {
      EXPECT_EQ(circle->center().x, 300);
    }
    if (auto* mtext = AcDbMText::cast(entity.get())) {
      // The contents are the raw text with its formatting codes: \P, the paragraph mark, stays as
      // two characters and does not become a line break.
      EXPECT_EQ(mtext->contents(), "Nicht bemaßte Radien R0,5\\PAllgemeintoleranz ISO 2768-mK");
    }
    if (auto* polyline = AcDbPolyline::cast(entity.get())) {
      EXPECT_EQ(polyline->numVerts(), 16u);
      EXPECT_TRUE(polyline->isClosed());
    }
  }
  // Comparing whole maps also fails on a class that should not be there, which single lookups
  // would miss.
  EXPECT_EQ(kinds, (std::map<std::string, int>{{"AcDbArc", 1}, {"AcDbBlockReference", 2},
                                                {"AcDbCircle", 2}, {"AcDbLine", 1},
                                                {"AcDbMText", 1}, {"AcDbPolyline", 1},
                                                {"AcDbText", 1}}));
  EXPECT_EQ(references, (std::map<std::string, int>{{"AcDbBlockReference", 15}, {"AcDbLine", 15}}));
  EXPECT_EQ(positions, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                              "11", "12", "13", "14", "16"}));
  AcDbDictionary* root = nullptr;
  ASSERT_EQ(acdbGetNamedObjectsDictionary(db, root, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(root->has("CADHOST_BOM"));
  EXPECT_TRUE(root->has("ACAD_GROUP"));
  // The dictionary was obtained through a plain pointer, not through Open, so it has to be closed
  // by hand.
  root->close();
}

TEST(DxfDrawing, AChangedAttributeRewritesOnlyItsChangedGroup) {
  const std::string input = drawing_fixtures::WithCrLf(WelleText());
  const auto drawing = Read(input);
  ASSERT_TRUE(drawing);
  {
    Open<AcDbBlockReference> insert(TitleBlockInsert(drawing->database()));
    for (const AcDbObjectId id : insert->attributeIds()) {
      // Every attribute of the insert is opened for writing but only one is set. The single
      // changed line expected below therefore also proves that opening for writing alone does not
      // cause a record to be rewritten.
      Open<AcDbAttribute> attribute(id, AcDb::kForWrite);
      if (attribute->tagName() == "BEARBEITER") attribute->setTextString("J. Weiß ≤ Ω");
    }
  }
  const std::string output = Written(*drawing);
  const std::vector<size_t> changed = ChangedLines(input, output);
  ASSERT_EQ(changed.size(), 1u);
  // The drawing's code page has ß as the byte DF, but neither ≤ nor Ω, so these go out as \U+2264
  // and \U+03A9. The \r belongs to the CRLF line end that SplitLines leaves in place, and the
  // index is reduced by one because ChangedLines counts from 1.
  EXPECT_EQ(SplitLines(output)[changed[0] - 1], "J. Wei\xDF \\U+2264 \\U+03A9\r");
  // Read back, the text is the one set.
  const auto again = Read(output);
  Open<AcDbBlockReference> insert(TitleBlockInsert(again->database()));
  bool found = false;
  for (const AcDbObjectId id : insert->attributeIds()) {
    Open<AcDbAttribute> attribute(id);
    if (attribute->tagName() == "BEARBEITER") found = attribute->text() == "J. Weiß ≤ Ω";
  }
  EXPECT_TRUE(found);
}

TEST(DxfDrawing, NewObjectsGetFreshHandlesAndTheirPlaces) {
  const auto drawing = Read(WelleText());
  ASSERT_TRUE(drawing);
  AcDbDatabase* db = drawing->database();
  // Taken before anything is added: the seed lies above the handles already in use, so a new
  // object must get this value or a higher one.
  const uint64_t seed = db->handseed();
  AcDbObjectId blockId, insertId, attributeId, xrecordId, lineId;
  {
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getSymbolTable(table, AcDb::kForWrite), Acad::eOk);
    auto block = std::make_unique<AcDbBlockTableRecord>();
    block->setName("NEUER_BLOCK");
    // The table takes over the block here, leaving the local pointer empty. From then on the block
    // is reached through blockId, which is why it is opened again below to receive its line.
    ASSERT_EQ(table->add(blockId, std::move(block)), Acad::eOk);
    table->close();
    Open<AcDbBlockTableRecord> newBlock(blockId, AcDb::kForWrite);
    ASSERT_EQ(newBlock->appendAcDbEntity(lineId, std::make_unique<AcDbLine>(AcGePoint3d{0, 0, 0},
                                                                             AcGePoint3d{5, 5, 0})),
              Acad::eOk);
  }
  {
    Open<AcDbBlockTableRecord> model(db->modelSpaceId(), AcDb::kForWrite);
    auto insert = std::make_unique<AcDbBlockReference>();
    // The insert refers to its block by id, so the block has to be in the table first.
    insert->setBlockTableRecord(blockId);
    ASSERT_EQ(model->appendAcDbEntity(insertId, std::move(insert)), Acad::eOk);
  }
  {
    Open<AcDbBlockReference> insert(insertId, AcDb::kForWrite);
    auto attribute = std::make_unique<AcDbAttribute>();
    attribute->setTag("NOTIZ");
    attribute->setTextString("neu");
    ASSERT_EQ(insert->appendAttribute(attributeId, std::move(attribute)), Acad::eOk);
  }
  {
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(acdbGetNamedObjectsDictionary(db, root, AcDb::kForWrite), Acad::eOk);
    auto xrecord = std::make_unique<AcDbXrecord>();
    xrecord->setData({{1, "Größe"}, {70, "3"}});
    EXPECT_EQ(root->setAt("MEINE_DATEN", std::move(xrecord), xrecordId), Acad::eOk);
    root->close();
  }
  EXPECT_GE(insertId.handle(), seed);
  const std::string output = Written(*drawing);
  const auto again = Read(output);
  ASSERT_TRUE(again);
  AcDbDatabase* db2 = again->database();
  // $HANDSEED in the file lies above every handle, those the writer took for BLOCK, ENDBLK
  // and SEQEND included.
  const dxf::Document written = dxf::Document::Parse(output);
  for (const dxf::Record& record : written.records()) {
    // Records without a handle, such as EOF, carry 0 and pass, so the loop need not tell them
    // apart.
    EXPECT_LT(record.handle, written.handseed()) << record.type();
  }
  EXPECT_GT(written.handseed(), seed);
  // The database ids belong to the first drawing; only the handles are written to the file, so
  // each object is looked up in the second drawing by its handle.
  for (const AcDbObjectId id : {blockId, insertId, attributeId, xrecordId, lineId}) {
    EXPECT_FALSE(db2->objectIdOfHandle(id.handle()).isNull()) << dxf::FormatHandle(id.handle());
  }
  Open<AcDbBlockReference> insert(db2->objectIdOfHandle(insertId.handle()));
  EXPECT_EQ(insert->blockTableRecord(), BlockId(db2, "NEUER_BLOCK"));
  ASSERT_EQ(insert->attributeIds().size(), 1u);
  Open<AcDbBlockTableRecord> block(BlockId(db2, "NEUER_BLOCK"));
  EXPECT_EQ(block->entityIds().size(), 1u);
  Open<AcDbXrecord> xrecord(db2->objectIdOfHandle(xrecordId.handle()));
  ASSERT_EQ(xrecord->data().size(), 2u);
  EXPECT_EQ(xrecord->data()[0].value, "Größe");
  // Writing twice gives the same file: handles of BLOCK, ENDBLK and SEQEND stay put.
  EXPECT_EQ(Written(*drawing), output);
}

// A value may not end its group early: line breaks become blanks, and a value beyond the
// reader's bound is cut (at a character's start), so that the file reads again.
TEST(DxfDrawing, ValuesThatWouldBreakTheFileAreMadeSafe) {
  const auto drawing = Read(WelleText());
  ASSERT_TRUE(drawing);
  AcDbObjectId xrecordId;
  {
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(acdbGetNamedObjectsDictionary(drawing->database(), root, AcDb::kForWrite), Acad::eOk);
    auto xrecord = std::make_unique<AcDbXrecord>();
    // Unchanged, the first two values would place a 0/EOF group in the middle of the file and end
    // it there. The code 70 shows that number groups get the same treatment as strings.
    xrecord->setData({{1, "erste\r\n  0\nEOF"}, {70, "1\n  0\nEOF"}, {1, std::string(70000, 'x') + "ä"}});
    ASSERT_EQ(root->setAt("GEFAHR", std::move(xrecord), xrecordId), Acad::eOk);
    root->close();
  }
  const auto again = Read(Written(*drawing));
  ASSERT_TRUE(again);
  Open<AcDbXrecord> xrecord(again->database()->objectIdOfHandle(xrecordId.handle()));
  ASSERT_EQ(xrecord->data().size(), 3u);
  // Each line break character becomes one blank: \r and \n plus the two blanks of the padded code
  // make four. The next value has only \n there and so gets three.
  EXPECT_EQ(xrecord->data()[0].value, "erste    0 EOF");
  EXPECT_EQ(xrecord->data()[1].value, "1   0 EOF");
  // The bound falls among the one-byte x characters, so the cut lands on it exactly; the ä lies
  // far behind it and is dropped.
  EXPECT_EQ(xrecord->data()[2].value.size(), dxf::kMaxValueLength);
}

TEST(DxfDrawing, AnErasedInsertTakesItsAttributesAlong) {
  const std::string input = WelleText();
  const auto drawing = Read(input);
  ASSERT_TRUE(drawing);
  {
    Open<AcDbBlockReference> insert(TitleBlockInsert(drawing->database()), AcDb::kForWrite);
    ASSERT_EQ(insert->erase(), Acad::eOk);
  }
  const auto again = Read(Written(*drawing));
  ASSERT_TRUE(again);
  // Only the insert is gone; its block definition must still be found. TitleBlockInsert would
  // return the null id now, so the references are asked for directly.
  Open<AcDbBlockTableRecord> title(BlockId(again->database(), "SCHRIFTFELD"));
  AcDbObjectIdArray refs;
  title->getBlockReferenceIds(refs);
  EXPECT_TRUE(refs.empty());
  // The searched text stops before the ö of the name, which the file holds as a single code page
  // byte and not as the UTF-8 of this source.
  EXPECT_EQ(Written(*again).find("BEARBEITER\n  1\nM. K"), std::string::npos);
}

// Around objects the host does not model, changes and erasures touch only their own records.
TEST(DxfDrawing, KeepsWhatItDoesNotModelAroundChangesAndErasures) {
  const std::string input = drawing_fixtures::FileText(drawing_fixtures::SourcePath(kFremd));
  const auto drawing = Read(input);
  ASSERT_TRUE(drawing);
  AcDbDatabase* db = drawing->database();
  std::map<std::string, int> unmodeled;
  AcDbObjectId polyline;
  int repeated = 0;
  {
    Open<AcDbBlockTableRecord> model(db->modelSpaceId());
    for (const AcDbObjectId id : model->entityIds()) {
      // Everything in model space is opened for writing, including objects the host does not
      // model. Since the comparison at the end finds only ATTRIB changed, opening them must leave
      // their text alone.
      Open<AcDbEntity> entity(id, AcDb::kForWrite);
      if (auto* other = AcDbUnmodeledEntity::cast(entity.get())) {
        unmodeled[other->dxfType()]++;
        // Only the id is remembered here. The polyline is erased after the loop, when model space
        // is closed and its list of entities is no longer being walked.
        if (other->dxfType() == "POLYLINE") polyline = id;
      }
      if (auto* minsert = AcDbMInsertBlock::cast(entity.get())) {
        // Adds 1 for an insert repeated in 3 columns and 2 rows and 0 for others, so the expected
        // total of 1 means exactly one has those counts.
        repeated += minsert->columns == 3 && minsert->rows == 2;
      }
      if (auto* reference = AcDbBlockReference::cast(entity.get())) {
        for (const AcDbObjectId attributeId : reference->attributeIds()) {
          Open<AcDbAttribute> attribute(attributeId, AcDb::kForWrite);
          attribute->setTextString("0815");
        }
      }
    }
  }
  EXPECT_EQ(repeated, 1);
  for (const char* type : {"HATCH", "DIMENSION", "POLYLINE", "SPLINE", "ELLIPSE", "POINT"}) {
    EXPECT_EQ(unmodeled[type], 1) << type;
  }
  {
    Open<AcDbEntity> entity(polyline, AcDb::kForWrite);
    ASSERT_EQ(entity->erase(), Acad::eOk);
  }
  const std::string output = Written(*drawing);
  const dxf::Document before = dxf::Document::Parse(input), after = dxf::Document::Parse(output);
  std::vector<std::string> lost, changed;
  size_t j = 0;
  // Walks both files in step. When the handles differ, the record is taken as lost and j stays, so
  // the same output record is tried against the next input record. This relies on the output
  // keeping the order and adding nothing. Records without handles compare as 0 with 0.
  for (const dxf::Record& record : before.records()) {
    const dxf::Record& other = after.records()[j];
    if (record.handle != other.handle) {
      lost.emplace_back(record.type());
      continue;
    }
    if (before.RecordText(record) != after.RecordText(other)) changed.emplace_back(record.type());
    ++j;
  }
  // The vertices and the closing SEQEND are records of their own with their own handles, and they
  // must go with the polyline; left behind, they would belong to nothing.
  EXPECT_EQ(lost, (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
  EXPECT_EQ(changed, (std::vector<std::string>{"ATTRIB"}));
}

TEST(DxfDrawing, ReadsObjectsWhoseOwnersComeLaterInTheFile) {
  // X3 is owned by X2, X2 by X1, X1 by the root dictionary: the file lists them backwards.
  const std::string text =
      Header() + Lines({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
                        {100, "AcDbDictionary"}, {3, "EINS"}, {350, "A1"},
                        {0, "XRECORD"}, {5, "A3"}, {330, "A2"}, {100, "AcDbXrecord"}, {1, "drei"},
                        {0, "DICTIONARY"}, {5, "A2"}, {330, "A1"}, {100, "AcDbDictionary"}, {3, "DREI"}, {350, "A3"},
                        {0, "DICTIONARY"}, {5, "A1"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "ZWEI"}, {350, "A2"},
                        {0, "ENDSEC"}, {0, "EOF"}});
  const auto drawing = Read(text);
  ASSERT_TRUE(drawing);
  AcDbDatabase* db = drawing->database();
  // Each pair is a handle and the handle of its expected owner, following the chain from A1 under
  // the root C down to A3.
  for (const auto& [handle, owner] : std::vector<std::pair<uint64_t, uint64_t>>{{0xA1, 0xC}, {0xA2, 0xA1}, {0xA3, 0xA2}}) {
    Open<AcDbObject> object(db->objectIdOfHandle(handle));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->ownerId(), db->objectIdOfHandle(owner));
  }
  Open<AcDbDictionary> middle(db->objectIdOfHandle(0xA2));
  AcDbObjectId three;
  EXPECT_EQ(middle->getAt("drei", three), Acad::eOk);  // names without regard to case
  EXPECT_EQ(three, db->objectIdOfHandle(0xA3));
  // The objects must also go out in the order they were read, not sorted so that owners come
  // first.
  EXPECT_EQ(Written(*drawing), text);
}

// What the reader cannot repair is refused with the line and reason of the file as read;
// broken references (blocks inserting themselves, owners in a circle or naming nothing,
// missing blocks, lone attributes) are repaired: see dxf_recover_test.cpp.
TEST(DxfDrawing, RejectsBrokenReferencesWithLineAndReason) {
  const std::string tables = Lines(
      {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"},
       {100, "AcDbSymbolTable"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {2, "*Model_Space"},
       {0, "ENDTAB"}, {0, "ENDSEC"}});
  const std::string end = Lines({{0, "EOF"}});
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"bad coordinate",
       Header() + tables + Lines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "40"}, {10, "1,5"}, {0, "ENDSEC"}}) + end,
       "ungültige Zahl \"1,5\" (Gruppe 10)"},
      {"bad integer",
       Header() + tables + Lines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LWPOLYLINE"}, {5, "40"}, {70, "x"}, {0, "ENDSEC"}}) + end,
       "ungültige Ganzzahl \"x\" (Gruppe 70)"},
      // A fault of the file's structure or handles counts before a bad value in a record
      // ahead of it; within a record its owner counts before its values.
      {"bad coordinate, then a duplicate handle",
       Header() + tables + Lines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "40"}, {10, "1,5"},
                                  {0, "LINE"}, {5, "40"}, {0, "ENDSEC"}}) + end,
       "Handle 40 kommt doppelt vor"},
      {"owner that names nothing and a bad coordinate",
       Header() + tables + Lines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "40"}, {330, "99"},
                                  {10, "1,5"}, {0, "ENDSEC"}}) + end,
       "Handle 99 (Besitzer) verweist auf kein Objekt"},
  };
  for (const Case& c : cases) {
    const dxf::ReadResult result = dxf::ReadDrawing(c.text, "bad.dxf");
    EXPECT_FALSE(result.drawing) << c.name;
    EXPECT_GT(result.line, 18) << c.name;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.name << ": " << result.reason;
  }
}

// An entity without an owner belongs to paper space when its group 67 is 1, else to model
// space; one that names its owner keeps it, whatever its 67 says, even when that is no number.
TEST(DxfDrawing, EntitiesWithoutOwnerGoToTheSpaceTheirGroup67Names) {
  const std::string text =
      Header() +
      Lines({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"},
             {100, "AcDbSymbolTable"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {2, "*Model_Space"},
             {0, "BLOCK_RECORD"}, {5, "1B"}, {330, "1"}, {2, "*Paper_Space"}, {0, "ENDTAB"}, {0, "ENDSEC"},
             {0, "SECTION"}, {2, "ENTITIES"},
             {0, "LINE"}, {5, "40"}, {100, "AcDbEntity"}, {67, "1"}, {8, "0"}, {100, "AcDbLine"},
             {0, "LINE"}, {5, "41"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"},
             {0, "LINE"}, {5, "42"}, {100, "AcDbEntity"}, {67, "0"}, {8, "0"}, {100, "AcDbLine"},
             {0, "CIRCLE"}, {5, "43"}, {330, "1F"}, {100, "AcDbEntity"}, {67, "x"}, {8, "0"},
             {100, "AcDbCircle"}, {40, "2.5"},
             {0, "ENDSEC"}, {0, "EOF"}});
  const auto drawing = Read(text);
  ASSERT_TRUE(drawing);
  AcDbDatabase* db = drawing->database();
  const std::vector<std::pair<uint64_t, uint64_t>> owners = {{0x40, 0x1B}, {0x41, 0x1F}, {0x42, 0x1F}, {0x43, 0x1F}};
  for (const auto& [handle, owner] : owners) {
    Open<AcDbEntity> entity(db->objectIdOfHandle(handle));
    ASSERT_TRUE(entity) << std::hex << handle;
    EXPECT_EQ(entity->ownerId(), db->objectIdOfHandle(owner)) << std::hex << handle;
  }
  Open<AcDbCircle> circle(db->objectIdOfHandle(0x43));
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->radius(), 2.5);
  EXPECT_EQ(Written(*drawing), text);
}

// An entity's values are its own groups: those of an embedded object (after 101) and of its
// extended data (codes from 1000 on) are kept in the record but are none of its values.
TEST(DxfDrawing, ValuesAfterAnEmbeddedObjectOrInExtendedDataAreNotTheEntitys) {
  const std::string text =
      Header() +
      Lines({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"},
             {100, "AcDbSymbolTable"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {2, "*Model_Space"},
             {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
             {0, "LINE"}, {5, "40"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"},
             {11, "4"}, {101, "Embedded Object"}, {10, "7"}, {11, "8"}, {8, "EINGEBETTET"},
             {0, "LINE"}, {5, "41"}, {330, "1F"}, {100, "AcDbEntity"}, {100, "AcDbLine"}, {10, "2"},
             {1001, "ACME"}, {1000, "x"}, {11, "9"},
             {0, "ENDSEC"}, {0, "EOF"}});
  const auto drawing = Read(text);
  ASSERT_TRUE(drawing);
  AcDbDatabase* db = drawing->database();
  struct Case {
    uint64_t handle;
    double startX, endX;
    std::string layer;
  };
  for (const Case& c : std::vector<Case>{{0x40, 0, 4, "0"}, {0x41, 2, 0, ""}}) {
    Open<AcDbLine> line(db->objectIdOfHandle(c.handle));
    ASSERT_TRUE(line) << std::hex << c.handle;
    EXPECT_EQ(line->startPoint().x, c.startX) << std::hex << c.handle;
    EXPECT_EQ(line->endPoint().x, c.endX) << std::hex << c.handle;
    if (!c.layer.empty()) {
      EXPECT_EQ(std::string(line->layer()), c.layer) << std::hex << c.handle;
    }
  }
  EXPECT_EQ(Written(*drawing), text);
}

TEST(DxfDrawing, ReadsAndWritesTextsInTheDrawingsCodePage) {
  // The bytes D1 EB EE E9 are Слой and C2 E0 EB are Вал in ANSI_1251. That code page has no Ä, so
  // the file spells it \U+00C4, and reading has to resolve both forms into one text.
  const std::string text =
      Header("AC1015", "ANSI_1251") +
      Lines({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"},
             {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {2, "*Model_Space"}, {0, "ENDTAB"},
             {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {5, "40"}, {330, "1F"},
             {100, "AcDbEntity"}, {8, "\xD1\xEB\xEE\xE9"}, {100, "AcDbText"}, {10, "0"}, {20, "0"},
             {40, "2.5"}, {1, "\xC2\xE0\xEB \\U+00C4"}, {0, "ENDSEC"}, {0, "EOF"}});
  const auto drawing = Read(text);
  ASSERT_TRUE(drawing);
  AcDbObjectId id = drawing->database()->objectIdOfHandle(0x40);
  {
    Open<AcDbText> entity(id, AcDb::kForWrite);
    EXPECT_EQ(entity->layer(), "Слой");
    EXPECT_EQ(entity->text(), "Вал Ä");
    entity->setTextString("Вал Ö");
  }
  const std::string output = Written(*drawing);
  // The new text mixes the two forms again: Вал returns to its three bytes, while Ö, which the
  // code page lacks, becomes \U+00D6. The layer was only read, and its bytes must be the same as
  // before.
  EXPECT_NE(output.find("  1\n\xC2\xE0\xEB \\U+00D6\n"), std::string::npos);
  EXPECT_NE(output.find("  8\n\xD1\xEB\xEE\xE9\n"), std::string::npos);
}

}  // namespace
