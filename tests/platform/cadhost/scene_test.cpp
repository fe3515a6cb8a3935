// What the drawing view draws of a drawing: colours, layers, block insertion, bulges,
// attributes, texts, and which entity a click or a window picks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "aci_colors.h"
#include "cad/dbopened.h"
#include "cadhost_test_support.h"

namespace {

using cadhost::DrawingScene;
using cadhost::SceneBox;
using cadhost::SceneItem;
using hosttest::TestDxf;

// The colours of an entity's items that are shown; empty when it is not drawn.
std::vector<uint32_t> ColorsOf(const DrawingScene& scene, const std::string& handle) {
  std::vector<uint32_t> colors;
  const auto entity = scene.EntityOfHandle(TestDxf::HandleValue(handle));
  if (!entity) return colors;
  const auto& e = scene.entities()[*entity];
  for (uint32_t i = e.firstItem; i < e.firstItem + e.itemCount; ++i) {
    if (scene.IsShown(scene.items()[i])) colors.push_back(scene.items()[i].rgb);
  }
  return colors;
}

SceneBox BoxOf(const DrawingScene& scene, const std::string& handle) {
  const auto entity = scene.EntityOfHandle(TestDxf::HandleValue(handle));
  return entity ? scene.entities()[*entity].box : SceneBox{};
}

TEST(DrawingScene, ColoursComeFromEntityLayerOrInsertAndHiddenLayersAreLeftOut) {
  TestDxf dxf;
  dxf.Layer("ROT", 1);
  dxf.Layer("AUS", -3);       // off
  dxf.Layer("GEFROREN", 4, 1);  // frozen
  dxf.BeginBlock("B");
  dxf.Line(0, 0, 10, 0, "0", 0);    // by block
  dxf.Line(0, 5, 10, 5, "0", 256);  // by layer, on "0": the INSERT's layer
  dxf.Line(0, 9, 10, 9, "AUS", 2);  // on a layer that is off
  dxf.EndBlock();
  struct Case {
    const char* what;
    std::string handle;
    std::vector<uint32_t> colors;
  };
  const std::vector<Case> cases = {
      {"by layer", dxf.Line(0, 0, 10, 0, "ROT"), {0xFF0000}},
      {"own colour", dxf.Line(0, 1, 10, 1, "ROT", 3), {0x00FF00}},
      {"layer 0 without a table entry", dxf.Line(0, 2, 10, 2), {0xFFFFFF}},
      {"layer off", dxf.Line(0, 3, 10, 3, "AUS"), {}},
      {"layer frozen", dxf.Line(0, 4, 10, 4, "GEFROREN", 1), {}},
      {"insert: by block, by layer 0, off layer", dxf.Insert("B", 50, 0, 1, 0, "ROT", 5),
       {0x0000FF, 0xFF0000}},
      {"insert on a frozen layer", dxf.Insert("B", 80, 0, 1, 0, "GEFROREN"), {}},
  };
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);
  for (const Case& c : cases) EXPECT_EQ(ColorsOf(scene, c.handle), c.colors) << c.what;
}

TEST(DrawingScene, InsertsApplyBasePointScaleRotationAndNesting) {
  TestDxf dxf;
  dxf.BeginBlock("INNEN", 10, 0);
  dxf.Line(10, 0, 20, 0);
  dxf.EndBlock();
  dxf.BeginBlock("AUSSEN");
  dxf.Insert("INNEN", 0, 0);
  dxf.EndBlock();
  const std::string rotated = dxf.Insert("INNEN", 100, 100, 2, 90);
  const std::string nested = dxf.Insert("AUSSEN", 0, 50, 3);
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);

  const SceneBox a = BoxOf(scene, rotated);  // (100,100) to (100,120)
  EXPECT_NEAR(a.minX, 100, 1e-9);
  EXPECT_NEAR(a.maxX, 100, 1e-9);
  EXPECT_NEAR(a.minY, 100, 1e-9);
  EXPECT_NEAR(a.maxY, 120, 1e-9);
  const SceneBox b = BoxOf(scene, nested);  // (0,50) to (30,50)
  EXPECT_NEAR(b.minX, 0, 1e-9);
  EXPECT_NEAR(b.maxX, 30, 1e-9);
  EXPECT_NEAR(b.minY, 50, 1e-9);
  EXPECT_NEAR(b.maxY, 50, 1e-9);
  EXPECT_NEAR(scene.extents().maxY, 120, 1e-9);
}

TEST(DrawingScene, BulgesBendPolylineSegmentsToTheirSide) {
  TestDxf dxf;
  // Bulge 1 is a half circle counter-clockwise from (0,0) to (10,0): it dips below; -1 rises.
  const std::string down = dxf.Polyline({{{0, 0, 1}}, {{10, 0, 0}}}, false);
  const std::string up = dxf.Polyline({{{20, 0, -1}}, {{30, 0, 0}}}, false);
  const std::string closed = dxf.Polyline({{{40, 0, 0}}, {{50, 0, 0}}, {{50, 10, 0}}}, true);
  // The same as POLYLINEs with VERTEX records, 100 further right.
  const std::string oldDown = dxf.OldPolyline({{{100, 0, 1}}, {{110, 0, 0}}}, false);
  const std::string oldClosed = dxf.OldPolyline({{{140, 0, 0}}, {{150, 0, 0}}, {{150, 10, 0}}}, true);
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);
  EXPECT_NEAR(BoxOf(scene, down).minY, -5, 1e-6);
  EXPECT_NEAR(BoxOf(scene, down).maxY, 0, 1e-6);
  EXPECT_NEAR(BoxOf(scene, up).maxY, 5, 1e-6);
  EXPECT_NEAR(BoxOf(scene, up).minY, 0, 1e-6);
  EXPECT_NEAR(BoxOf(scene, oldDown).minY, -5, 1e-6);
  EXPECT_NEAR(BoxOf(scene, oldDown).maxX, 110, 1e-6);
  // The closing segment from (50,10) back to (40,0) is drawn: a click on it finds it.
  for (const auto& [at, handle] : {std::pair{cadhost::ScenePoint{45, 5}, closed},
                                    std::pair{cadhost::ScenePoint{145, 5}, oldClosed}}) {
    const auto picked = scene.EntityAt(at, 0.1);
    ASSERT_TRUE(picked);
    EXPECT_EQ(scene.entities()[*picked].handle, TestDxf::HandleValue(handle));
  }
}

TEST(DrawingScene, ClicksPickTheNearestEntityAndAnInsertByItsAttributes) {
  TestDxf dxf;
  dxf.BeginBlock("SF");
  dxf.Line(0, 0, 40, 0);
  dxf.EndBlock();
  const std::string line = dxf.Line(0, 0, 100, 0);
  const std::string circle = dxf.Circle(50, 10, 10);
  const std::string title = dxf.Insert("SF", 0, 200, 1, 0, "0", 256,
                                       {{"ZNR", "W-1040", 10, 210, false},
                                        {"GEHEIM", "nicht zu sehen", 10, 230, true}});
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);
  struct Case {
    double x, y, tolerance;
    std::string expected;  // empty: nothing
  };
  const std::vector<Case> cases = {
      {30, 0.5, 1, line},      // on the line, far from the circle
      {50, 19.5, 1, circle},   // top of the circle
      {50, 10, 1, ""},         // the circle's centre is not on it
      {30, 5, 2, ""},          // between them, beyond the tolerance
      {12, 211, 0.5, title},   // the attribute's text picks its INSERT
      {12, 231, 0.5, ""},      // an invisible attribute is not there
  };
  for (const Case& c : cases) {
    const auto picked = scene.EntityAt({c.x, c.y}, c.tolerance);
    const std::string found = picked ? "h" + std::to_string(scene.entities()[*picked].handle) : "";
    const std::string wanted = c.expected.empty() ? "" : "h" + std::to_string(TestDxf::HandleValue(c.expected));
    EXPECT_EQ(found, wanted) << c.x << "," << c.y;
  }
}

TEST(DrawingScene, AWindowTakesWhatLiesInsideACrossingWindowWhatItMeets) {
  TestDxf dxf;
  const std::string line = dxf.Line(0, 0, 100, 0);
  const std::string circle = dxf.Circle(50, 10, 10);
  dxf.Circle(300, 300, 5);
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);
  SceneBox band;
  band.Add(cadhost::ScenePoint{-1, -1});
  band.Add(cadhost::ScenePoint{101, 1});
  auto handles = [&](bool crossing) {
    std::vector<uint64_t> found;
    for (const uint32_t e : scene.EntitiesIn(band, crossing)) found.push_back(scene.entities()[e].handle);
    return found;
  };
  EXPECT_EQ(handles(false), std::vector<uint64_t>{TestDxf::HandleValue(line)});
  EXPECT_EQ(handles(true),
            (std::vector<uint64_t>{TestDxf::HandleValue(line), TestDxf::HandleValue(circle)}));
}

TEST(DrawingScene, ItemsInAnAreaAreFoundThroughTheGridAsByTestingEveryItem) {
  TestDxf dxf;
  for (int i = 0; i < 400; ++i) dxf.Line(i * 10.0, (i % 20) * 10.0, i * 10.0 + 25, (i % 20) * 10.0 + 3);
  dxf.Line(-50, -50, 4100, 260);  // spans every cell
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);
  for (const auto& [x0, y0, x1, y1] : std::vector<std::array<double, 4>>{
           {0, 0, 100, 100}, {1234, 55, 1300, 70}, {-500, -500, -400, -400}, {3990, 180, 5000, 300},
           {10, 5, 3900, 190}}) {  // most of the drawing
    SceneBox area;
    area.Add(cadhost::ScenePoint{x0, y0});
    area.Add(cadhost::ScenePoint{x1, y1});
    std::vector<uint32_t> everyItem;
    for (uint32_t i = 0; i < scene.items().size(); ++i) {
      if (scene.items()[i].box.Intersects(area)) everyItem.push_back(i);
    }
    EXPECT_EQ(scene.ItemsIn(area), everyItem) << x0 << "," << y0;
  }
}

TEST(DrawingScene, MTextBecomesPlainLines) {
  struct Case {
    const char* contents;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"Nicht bemaßte Radien R0,5\\PAllgemeintoleranz", {"Nicht bemaßte Radien R0,5", "Allgemeintoleranz"}},
      {"{\\fArial|b1;Fett} und {\\H2.5x;\\C1;rot}", {"Fett und rot"}},
      {"Passung \\S+0,1^-0,2; mm", {"Passung +0,1/-0,2 mm"}},
      {"%%c40 h6\\~%%p0,1 bei 20%%d", {"Ø40 h6 ±0,1 bei 20°"}},
      {"\\\\Pfad\\{x\\}", {"\\Pfad{x}"}},
      {"\\LUnterstrichen\\l\\P\\P", {"Unterstrichen"}},
  };
  for (const Case& c : cases) EXPECT_EQ(cadhost::PlainMTextLines(c.contents), c.lines) << c.contents;
}

TEST(DrawingScene, ColourIndexTable) {
  struct Case {
    int index;
    uint32_t rgb;
  };
  for (const Case& c : std::vector<Case>{{1, 0xFF0000}, {3, 0x00FF00}, {5, 0x0000FF}, {7, 0xFFFFFF},
                                         {8, 0x808080}, {10, 0xFF0000}, {11, 0xFF7F7F}, {12, 0xA50000},
                                         {30, 0xFF7F00}, {40, 0xFFBF00}, {130, 0x00FFFF},
                                         {250, 0x333333}, {255, 0xFFFFFF}, {0, 0xFFFFFF}, {256, 0xFFFFFF}}) {
    EXPECT_EQ(cadhost::AciToRgb(c.index), c.rgb) << c.index;
  }
}

}  // namespace

namespace {

// An INSERT scale that makes coordinates overflow leaves those items out; the rest stays.
TEST(DrawingScene, OverflowingCoordinatesAreLeftOutAndTheRestDrawn) {
  TestDxf dxf;
  dxf.BeginBlock("RIESIG");
  dxf.Line(0, 0, 1e300, 1e300);
  dxf.Circle(1e300, 0, 1e300);
  dxf.Text(1e300, 1e300, 1e300, "zu groß");
  dxf.EndBlock();
  dxf.Insert("RIESIG", 0, 0, 1e300);
  const std::string kept = dxf.Line(0, 0, 10, 10);
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);
  ASSERT_EQ(scene.entities().size(), 1u);
  EXPECT_EQ(scene.entities()[0].handle, TestDxf::HandleValue(kept));
  EXPECT_NEAR(scene.extents().maxX, 10, 1e-9);
}

}  // namespace

namespace {

constexpr double kDegree = std::numbers::pi / 180;

const SceneItem& OnlyItemOf(const DrawingScene& scene, const std::string& handle) {
  static const SceneItem kNone;
  const auto entity = scene.EntityOfHandle(TestDxf::HandleValue(handle));
  if (!entity || scene.entities()[*entity].itemCount != 1) return kNone;
  return scene.items()[scene.entities()[*entity].firstItem];
}

// An arc is one turn at most, whatever turns its angles name: a start of 1e20 degrees
// must not hang the build, an end of a billion degrees must not draw a million turns.
TEST(DrawingScene, ArcAnglesOfManyTurnsDrawAtMostOneTurn) {
  TestDxf dxf;
  struct Case {
    const char* what;
    std::string handle;
    double start, sweep;  // degrees; negative: anything within one turn
  };
  const std::vector<Case> cases = {
      {"a billion degrees", dxf.Arc(0, 0, 10, 0, 1e9), 0, 280},
      {"from below zero", dxf.Arc(0, 0, 10, -90, 90), 270, 180},
      {"equal angles make a circle", dxf.Arc(0, 0, 10, 30, 30), 30, 360},
      {"two turns", dxf.Arc(0, 0, 10, 0, 720), 0, 360},
      {"a start of 1e20 degrees", dxf.Arc(0, 0, 10, 1e20, 360), -1, -1},
      {"a start of 1e300 degrees", dxf.Arc(0, 0, 10, 1e300, 0), -1, -1},
  };
  // An angle whose radians overflow names no direction: that arc is left out.
  const std::string beyond = dxf.Arc(0, 0, 10, 0, 1.7e308);
  // Under uneven INSERT scales an arc is drawn as points: those of one turn at most.
  dxf.BeginBlock("OVAL");
  dxf.Arc(0, 0, 10, 0, 1e9);
  dxf.EndBlock();
  const std::string oval = dxf.Insert("OVAL", 100, 0, 2, 0, "0", 256, {}, 1);
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SceneItem& item = OnlyItemOf(scene, c.handle);
    ASSERT_EQ(item.kind, SceneItem::Arc);
    const cadhost::SceneArc& arc = scene.arcs()[item.first];
    EXPECT_GE(arc.start, 0);
    EXPECT_LT(arc.start, 2 * std::numbers::pi);
    EXPECT_GT(arc.sweep, 0);
    EXPECT_LE(arc.sweep, 2 * std::numbers::pi);
    if (c.start >= 0) {
      EXPECT_NEAR(arc.start, c.start * kDegree, 1e-6);
    }
    if (c.sweep >= 0) {
      EXPECT_NEAR(arc.sweep, c.sweep * kDegree, 1e-6);
    }
  }
  EXPECT_FALSE(scene.EntityOfHandle(TestDxf::HandleValue(beyond)));
  const SceneItem& points = OnlyItemOf(scene, oval);
  ASSERT_EQ(points.kind, SceneItem::Polyline);
  EXPECT_LE(points.count, 73u);
  EXPECT_NEAR(points.box.minX, 80, 0.1);  // the oval reaches 20 to the left of its centre
}

// Blocks that each insert the next ten times, nine levels deep, name a billion lines in a
// few kilobytes. The scene draws what its budget holds and the rest as boxes of their
// blocks, so the picture still covers the whole drawing.
TEST(DrawingScene, BlocksInsertingBlocksManyTimesOverAreDrawnWithinABudget) {
  TestDxf dxf;
  constexpr int kLevels = 9;
  dxf.BeginBlock("B" + std::to_string(kLevels));
  dxf.Line(0, 0, 1, 1);
  dxf.EndBlock();
  double width = 2;  // of the block below, with room between its copies
  for (int level = kLevels - 1; level >= 0; --level) {
    dxf.BeginBlock("B" + std::to_string(level));
    for (int i = 0; i < 10; ++i) dxf.Insert("B" + std::to_string(level + 1), i * width, 0);
    dxf.EndBlock();
    width *= 10;
  }
  const std::string fanOut = dxf.Insert("B0", 0, 0);
  // A drawing's ordinary use of blocks: 2000 copies of one with 50 lines, all drawn.
  dxf.BeginBlock("TEIL");
  for (int i = 0; i < 50; ++i) dxf.Line(i, 0, i, 1);
  dxf.EndBlock();
  for (int i = 0; i < 2000; ++i) dxf.Insert("TEIL", -100.0 * (i + 1), -100);
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);

  EXPECT_GT(scene.boxedInserts(), 0u);
  EXPECT_LT(scene.items().size(), 1'000'000u);
  EXPECT_LT(scene.points().size(), 2'000'000u);
  const SceneBox fanOutBox = BoxOf(scene, fanOut);
  EXPECT_NEAR(fanOutBox.minX, 0, 1e-6);
  EXPECT_NEAR(fanOutBox.maxX, width - 1, 1e-6);  // the last copy's line ends there
  EXPECT_NEAR(fanOutBox.maxY, 1, 1e-6);
  // The ordinary INSERTs are drawn whole, though the fan-out comes first.
  ASSERT_EQ(scene.entities().size(), 2001u);
  EXPECT_EQ(scene.entities()[0].handle, TestDxf::HandleValue(fanOut));
  for (size_t i = 1; i < scene.entities().size(); ++i) {
    ASSERT_EQ(scene.entities()[i].itemCount, 50u) << i;
  }
}

// Display groups that are no numbers (a colour, a rotation, a scale, an alignment) leave
// their defaults: the drawing opens and the entity shows as if the group were missing.
TEST(DrawingScene, DisplayGroupsThatAreNoNumbersLeaveTheirDefaults) {
  struct Case {
    const char* what;
    std::function<std::string(TestDxf&, bool spoilt)> add;  // returns the handle
    std::string group, bad;                                  // the group as written, and spoilt
  };
  const std::vector<Case> cases = {
      {"colour", [](TestDxf& d, bool spoilt) { return d.Line(0, 0, 10, 0, "0", spoilt ? 3 : 256); },
       " 62\n3\n", " 62\nrot\n"},
      {"text rotation",
       [](TestDxf& d, bool spoilt) { return d.Text(0, 0, 2.5, "Schild", "0", 256, spoilt ? 33 : 0); },
       " 50\n33\n", " 50\nschief\n"},
      {"insert scale",
       [](TestDxf& d, bool spoilt) { return d.Insert("B", 50, 0, spoilt ? 2 : 1, 0, "0", 256, {}, 2); },
       " 41\n2\n", " 41\nzwei\n"},
      {"insert rotation",
       [](TestDxf& d, bool spoilt) { return d.Insert("B", 50, 0, 1, spoilt ? 90 : 0); },
       " 50\n90\n", " 50\nquer\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDxf spoilt, reference;
    for (TestDxf* dxf : {&spoilt, &reference}) {
      dxf->BeginBlock("B");
      dxf->Line(0, 0, 10, 5, "0", 5);
      dxf->EndBlock();
    }
    const std::string handle = c.add(spoilt, true);
    ASSERT_EQ(c.add(reference, false), handle);
    std::string text = spoilt.Text();
    const size_t record = text.find("  5\n" + handle + "\n");
    const size_t group = text.find(c.group, record);
    ASSERT_NE(group, std::string::npos);
    text.replace(group, c.group.size(), c.bad);
    dxf::ReadResult read = dxf::ReadDrawing(text, "test.dxf");
    ASSERT_TRUE(read.drawing) << read.reason;
    const auto expected = reference.Read();
    const DrawingScene scene = hosttest::SceneOf(*read.drawing);
    const DrawingScene wanted = hosttest::SceneOf(*expected);
    EXPECT_EQ(ColorsOf(scene, handle), ColorsOf(wanted, handle));
    const SceneBox box = BoxOf(scene, handle), wantedBox = BoxOf(wanted, handle);
    ASSERT_FALSE(wantedBox.IsEmpty());
    EXPECT_EQ(box.minX, wantedBox.minX);
    EXPECT_EQ(box.minY, wantedBox.minY);
    EXPECT_EQ(box.maxX, wantedBox.maxX);
    EXPECT_EQ(box.maxY, wantedBox.maxY);
  }
}

// Handles beyond 32 bits (the scene keeps their high halves only once one needs them) are
// found and told whole, as are the ordinary ones before and after them.
TEST(DrawingScene, HandlesBeyondThirtyTwoBitsArePickedWhole) {
  TestDxf dxf;
  const std::string before = dxf.Line(0, 0, 10, 0);
  const std::string large = dxf.Line(0, 5, 10, 5);
  const std::string after = dxf.Line(0, 9, 10, 9);
  std::string text = dxf.Text();
  const std::string record = "  5\n" + large + "\n";
  const size_t at = text.find(record);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, record.size(), "  5\nABCDEF012345\n");
  dxf::ReadResult read = dxf::ReadDrawing(text, "test.dxf");
  ASSERT_TRUE(read.drawing) << read.reason;
  const DrawingScene scene = hosttest::SceneOf(*read.drawing);
  for (const uint64_t handle : {TestDxf::HandleValue(before), uint64_t{0xABCDEF012345}, TestDxf::HandleValue(after)}) {
    const auto entity = scene.EntityOfHandle(handle);
    ASSERT_TRUE(entity) << std::hex << handle;
    EXPECT_EQ(scene.entities()[*entity].handle, handle);
  }
  const auto picked = scene.EntityAt({5, 5}, 0.5);
  ASSERT_TRUE(picked);
  EXPECT_EQ(scene.entities()[*picked].handle, uint64_t{0xABCDEF012345});
}

// What undo keeps of an object is a copy of it (clone): the copy shows as the object did.
TEST(DrawingScene, ACopyOfATextOrInsertKeepsHowItIsPlaced) {
  TestDxf dxf;
  dxf.BeginBlock("B");
  dxf.Line(0, 0, 10, 5);
  dxf.EndBlock();
  const std::string text = dxf.Text(5, 5, 2.5, "Schild", "0", 256, 33);
  const std::string insert = dxf.Insert("B", 50, 0, 2, 90);
  const auto drawing = dxf.Read();
  AcDbDatabase& db = *drawing->database();
  {
    AcDbOpened<AcDbText> original(db.objectIdOfHandle(TestDxf::HandleValue(text)), AcDb::kForRead);
    ASSERT_EQ(original.status(), Acad::eOk);
    const std::unique_ptr<AcRxObject> copy(original->clone());
    ASSERT_NE(AcDbText::cast(copy.get()), nullptr);
    EXPECT_NEAR(original->placement().rotation, 33 * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(AcDbText::cast(copy.get())->placement(), original->placement());
  }
  AcDbOpened<AcDbBlockReference> original(db.objectIdOfHandle(TestDxf::HandleValue(insert)), AcDb::kForRead);
  ASSERT_EQ(original.status(), Acad::eOk);
  const std::unique_ptr<AcRxObject> copy(original->clone());
  ASSERT_NE(AcDbBlockReference::cast(copy.get()), nullptr);
  EXPECT_EQ(original->placement().scaleX, 2);
  EXPECT_EQ(AcDbBlockReference::cast(copy.get())->placement(), original->placement());
}

// The most negative colours (group 62) have no positive counterpart: a layer is off as for
// any negative colour, and an entity is drawn in the default colour.
TEST(DrawingScene, TheMostNegativeColourIsNoFault) {
  TestDxf dxf;
  dxf.Layer("TIEF", std::numeric_limits<int>::min());
  dxf.Layer("TIEFER", std::numeric_limits<long long>::min());
  const std::string onThatLayer = dxf.Line(0, 0, 10, 0, "TIEF");
  const std::string onTheOther = dxf.Line(0, 2, 10, 2, "TIEFER");
  const std::string coloured = dxf.Line(0, 1, 10, 1, "0", std::numeric_limits<int>::min());
  const auto drawing = dxf.Read();
  const DrawingScene scene = hosttest::SceneOf(*drawing);
  EXPECT_EQ(ColorsOf(scene, onThatLayer), std::vector<uint32_t>{});
  EXPECT_EQ(ColorsOf(scene, onTheOther), std::vector<uint32_t>{});
  EXPECT_EQ(ColorsOf(scene, coloured), std::vector<uint32_t>{0xFFFFFF});
}

}  // namespace
