// Drawings of every version and encoding, and files other programs write (no header, no
// handles): what they hold, unchanged saves byte for byte, changed saves that ezdxf audits
// clean. The fixtures come from data/make_versions.py.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "cad/dbentities.h"
#include "dxf_samples.h"
#include "drawing_fixtures.h"
#include "ezdxf_audit.h"
#include "temp_folder.h"

namespace {

using drawing_fixtures::FileText;
using drawing_fixtures::EzdxfAuditOfSaved;
using drawing_fixtures::Open;
using drawing_fixtures::SourcePath;
using drawing_fixtures::Written;
using dxf_samples::Lines;

std::string Data(const std::string& name) { return SourcePath("tests/platform/cad/dxf/data/" + name); }

// DXF types of the entities in model space, counted.
std::map<std::string, int> ModelSpaceTypes(AcDbDatabase* db) {
  std::map<std::string, int> types;
  Open<AcDbBlockTableRecord> space(db->modelSpaceId());
  if (!space) return types;
  for (const AcDbObjectId id : space->entityIds()) {
    Open<AcDbObject> entity(id);
    if (!entity) continue;
    const auto* unmodeled = AcDbUnmodeledEntity::cast(entity.get());
    ++types[unmodeled ? unmodeled->dxfType() : entity->isA()->dxfName()];
  }
  return types;
}

AcDbObjectId FirstOfType(AcDbDatabase* db, const char* type) {
  Open<AcDbBlockTableRecord> space(db->modelSpaceId());
  for (const AcDbObjectId id : space->entityIds()) {
    Open<AcDbObject> entity(id);
    if (entity && std::string(entity->isA()->dxfName()) == type) return id;
  }
  return AcDbObjectId::kNull;
}



// Changes the first text, as an edit in the host would, and returns its id.
AcDbObjectId ChangeFirstText(AcDbDatabase* db, const std::string& value) {
  const AcDbObjectId id = FirstOfType(db, "TEXT");
  Open<AcDbText> text(id, AcDb::kForWrite);
  if (text) text->setTextString(value);
  return id;
}

// A file with nothing but an ENTITIES section, as small programs and devices write it.
std::string MinimalDrawing() {
  return Lines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"},
                {30, "0"}, {11, "10"}, {21, "5"}, {31, "0"}, {0, "TEXT"}, {8, "SCHRIFT"},
                {10, "1"}, {20, "2"}, {30, "0"}, {40, "2.5"}, {1, "Ma\xDF 3"}, {0, "CIRCLE"},
                {8, "0"}, {10, "5"}, {20, "5"}, {30, "0"}, {40, "2"}, {0, "ENDSEC"}, {0, "EOF"}},
               "\r\n");
}

// R2018 with handles on the tables but none on the entities (as some libraries write).
std::string HandlelessDrawing() {
  return dxf_samples::Header() +
         Lines({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {100, "AcDbEntity"}, {8, "0"},
                {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"},
                {0, "TEXT"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}, {10, "0"},
                {20, "0"}, {30, "0"}, {40, "1"}, {1, "ohne Handle"}, {100, "AcDbText"},
                {0, "ENDSEC"}, {0, "EOF"}});
}

struct VersionCase {
  std::string name;
  std::string text;
  std::map<std::string, int> types;  // entities expected in model space
  std::string firstText;             // the first text's value, read as UTF-8
  std::string savedFormat;           // after a change; "" when saved in its own form
};

std::vector<VersionCase> VersionCases() {
  const std::map<std::string, int> polyline = {{"LINE", 1}, {"CIRCLE", 1}, {"ARC", 1},
                                               {"TEXT", 1}, {"POLYLINE", 1}, {"INSERT", 1}};
  // R12's plain 2D polyline is read as an LWPOLYLINE, as CAD programs convert it.
  std::map<std::string, int> lightweight = polyline;
  lightweight.erase("POLYLINE");
  lightweight["LWPOLYLINE"] = 1;
  std::vector<VersionCase> cases;
  for (const char* version : {"R12", "R2000", "R2018"}) {
    const std::string stem = std::string("versions_") + version;
    const bool r12 = std::string(version) == "R12";
    const std::string changedForm = r12 ? "R2000" : "";
    const auto& types = r12 ? lightweight : polyline;
    cases.push_back({stem, FileText(Data(stem + ".dxf")), types, "Größe 1", changedForm});
    cases.push_back({stem + "_bin", FileText(Data(stem + "_bin.dxf")), types, "Größe 1",
                     changedForm.empty() ? version : changedForm});
  }
  // R14 and R13 as R2000 writes them but for the version (ezdxf writes neither).
  for (const char* version : {"AC1014", "AC1012"}) {
    std::string text = FileText(Data("versions_R2000.dxf"));
    text.replace(text.find("AC1015"), 6, version);
    cases.push_back({version, text, polyline, "Größe 1", "R2000"});
  }
  cases.push_back({"minimal", MinimalDrawing(), {{"LINE", 1}, {"TEXT", 1}, {"CIRCLE", 1}}, "Maß 3", "R2000"});
  cases.push_back({"handleless", HandlelessDrawing(), {{"LINE", 1}, {"TEXT", 1}}, "ohne Handle", "R2018"});
  return cases;
}

TEST(DxfVersions, EveryVersionAndEncodingOpensWithItsEntities) {
  for (const VersionCase& c : VersionCases()) {
    SCOPED_TRACE(c.name);
    dxf::ReadResult read = dxf::ReadDrawing(c.text, c.name + ".dxf");
    ASSERT_TRUE(read.drawing) << "line " << read.line << ": " << read.reason;
    EXPECT_TRUE(read.drawing->repairs().empty());
    AcDbDatabase* db = read.drawing->database();
    EXPECT_EQ(ModelSpaceTypes(db), c.types);
    Open<AcDbText> text(FirstOfType(db, "TEXT"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), c.firstText);
    EXPECT_FALSE(db->paperSpaceId().isNull());
    EXPECT_EQ(read.drawing->savedFormat(), "");
  }
}

TEST(DxfVersions, AnUnchangedDrawingIsSavedAsItWasRead) {
  for (const VersionCase& c : VersionCases()) {
    SCOPED_TRACE(c.name);
    const auto drawing = drawing_fixtures::Read(c.text);
    ASSERT_TRUE(drawing);
    EXPECT_TRUE(Written(*drawing) == c.text);
  }
}

TEST(DxfVersions, AChangedDrawingIsSavedSoThatEzdxfAuditsItClean) {
  TempFolder folder;
  for (const VersionCase& c : VersionCases()) {
    SCOPED_TRACE(c.name);
    const auto drawing = drawing_fixtures::Read(c.text);
    ASSERT_TRUE(drawing);
    ChangeFirstText(drawing->database(), "geändert");
    EXPECT_EQ(drawing->savedFormat(), c.savedFormat);
    const std::string path = folder.File(c.name + ".dxf");
    EXPECT_EQ(EzdxfAuditOfSaved(*drawing, path), "");
    // The saved drawing reads back as its own form, with the change and every entity.
    const std::string saved = FileText(path);
    EXPECT_FALSE(saved.starts_with("AutoCAD Binary DXF"));
    const auto again = drawing_fixtures::Read(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->savedFormat(), "");
    EXPECT_EQ(ModelSpaceTypes(again->database()), c.types);
    Open<AcDbText> text(FirstOfType(again->database(), "TEXT"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "geändert");
  }
}

// R12 polylines: a plain 2D one becomes an LWPOLYLINE with its points, bulges and closed
// flag; 3D, fitted or extended ones stay POLYLINEs with their vertices.
TEST(DxfVersions, PlainR12PolylinesAreReadAsLightweightPolylines) {
  auto polyline = [](const std::string& flags, const std::string& extra) {
    return Lines({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, flags},
                  {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {42, "0.5"},
                  {0, "VERTEX"}, {8, "0"}, {10, "3.25"}, {20, "4"}, {30, "0"}}) +
           extra + Lines({{0, "SEQEND"}, {8, "0"}});
  };
  const std::string text =
      Lines({{0, "SECTION"}, {2, "ENTITIES"}}) + polyline("1", "") + polyline("8", "") +
      polyline("0", Lines({{0, "VERTEX"}, {8, "0"}, {10, "5"}, {20, "5"}, {30, "0"}, {70, "16"}})) +
      Lines({{0, "ENDSEC"}, {0, "EOF"}});
  const auto drawing = drawing_fixtures::Read(text);
  ASSERT_TRUE(drawing);
  EXPECT_EQ(ModelSpaceTypes(drawing->database()), (std::map<std::string, int>{{"LWPOLYLINE", 1}, {"POLYLINE", 2}}));
  Open<AcDbPolyline> light(FirstOfType(drawing->database(), "LWPOLYLINE"));
  ASSERT_TRUE(light);
  EXPECT_TRUE(light->isClosed());
  ASSERT_EQ(light->numVerts(), 2u);
  EXPECT_EQ(light->vertices()[0].x, 1);
  EXPECT_EQ(light->vertices()[0].bulge, 0.5);
  EXPECT_EQ(light->vertices()[1].x, 3.25);
  EXPECT_EQ(light->vertices()[1].y, 4);
  EXPECT_TRUE(Written(*drawing) == text);
}

}  // namespace
