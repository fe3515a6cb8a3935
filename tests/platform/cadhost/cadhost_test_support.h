/*
 * TestDxf collects records as text in separate buffers for layers, block records, block
 * definitions and entities. Text() splices these into the text of a new drawing, Read() parses the
 * result, and SceneOf() builds the view's scene from it. BeginBlock and EndBlock switch the buffer
 * that entities go to, so they must come in pairs and cannot be nested. Handles come from one
 * counter, which keeps them distinct within a drawing.
 */
#pragma once
// Support for the cadhost program's tests: a Qt application for the whole test program,
// and small DXF drawings written group by group, with the layers, colours, block base
// points, INSERT scales and rotations, and attribute flags that the drawing view reads.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cad/dxf/drawing.h"
#include "drawing_scene.h"
#include "qt_environment.h"
#include "ui/platform.h"

namespace hosttest {

using QtEnvironment = testsupport::QtEnvironment;

// A drawing made of DXF records; entities go to model space unless a block is open.
class TestDxf {
 public:
  // Handle of the model space block record in the text from NewDrawingText(); entities outside a
  // block name it as their owner in group 330.
  static constexpr const char* kModelSpace = "1F";

  // The colour goes to group 62 unchanged, and in DXF a negative number there means that the layer
  // is off.
  void Layer(const std::string& name, long long color, int flags = 0) {
    layers_ += G(0, "LAYER") + G(5, Handle()) + G(330, "2") + G(100, "AcDbSymbolTableRecord") +
               G(100, "AcDbLayerTableRecord") + G(2, name) + G(70, std::to_string(flags)) +
               G(62, std::to_string(color)) + G(6, "Continuous");
  }

  // Opens a block definition; entities go into it until EndBlock.
  void BeginBlock(const std::string& name, double baseX = 0, double baseY = 0) {
    // Kept until EndBlock: it is the owner of the block's records, and being non-empty it marks
    // the block as open.
    block_ = Handle();
    // A block needs two entries, a record in the table and the definition in the BLOCKS section,
    // joined by this handle.
    records_ += G(0, "BLOCK_RECORD") + G(5, block_) + G(330, "1") +
                G(100, "AcDbSymbolTableRecord") + G(100, "AcDbBlockTableRecord") + G(2, name);
    blocks_ += G(0, "BLOCK") + G(5, Handle()) + G(330, block_) + G(100, "AcDbEntity") +
               G(8, "0") + G(100, "AcDbBlockBegin") + G(2, name) + G(70, "0") +
               G(10, Num(baseX)) + G(20, Num(baseY)) + G(30, "0.0") + G(3, name) + G(1, "");
  }
  void EndBlock() {
    blocks_ += G(0, "ENDBLK") + G(5, Handle()) + G(330, block_) + G(100, "AcDbEntity") +
               G(8, "0") + G(100, "AcDbBlockEnd");
    // Cleared only after ENDBLK has been written with it as owner; from here on entities go to
    // model space again.
    block_.clear();
  }

  // Each returns the entity's handle; `color` 256 is by layer.
  std::string Line(double x1, double y1, double x2, double y2, const std::string& layer = "0",
                   int color = 256) {
    return Entity("LINE", layer, color, "AcDbLine",
                  G(10, Num(x1)) + G(20, Num(y1)) + G(30, "0.0") + G(11, Num(x2)) +
                      G(21, Num(y2)) + G(31, "0.0"));
  }
  std::string Circle(double x, double y, double r, const std::string& layer = "0", int color = 256) {
    return Entity("CIRCLE", layer, color, "AcDbCircle",
                  G(10, Num(x)) + G(20, Num(y)) + G(30, "0.0") + G(40, Num(r)));
  }
  // An arc with its angles in degrees, as the file gives them.
  std::string Arc(double x, double y, double r, double startDegrees, double endDegrees,
                  const std::string& layer = "0", int color = 256) {
    // DXF splits an arc over two subclasses: centre and radius under AcDbCircle, the angles under
    // AcDbArc.
    return Entity("ARC", layer, color, "AcDbCircle",
                  G(10, Num(x)) + G(20, Num(y)) + G(30, "0.0") + G(40, Num(r)) +
                      G(100, "AcDbArc") + G(50, Num(startDegrees)) + G(51, Num(endDegrees)));
  }
  // A polyline through (x, y, bulge) vertices.
  std::string Polyline(const std::vector<std::array<double, 3>>& vertices, bool closed,
                       const std::string& layer = "0", int color = 256) {
    std::string groups = G(90, std::to_string(vertices.size())) + G(70, closed ? "1" : "0");
    for (const auto& v : vertices) {
      groups += G(10, Num(v[0])) + G(20, Num(v[1]));
      // The bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle and 0 a
      // straight segment, which is also the default when the group is absent.
      if (v[2] != 0) groups += G(42, Num(v[2]));
    }
    return Entity("LWPOLYLINE", layer, color, "AcDbPolyline", groups);
  }
  // The same as a POLYLINE of two dimensions (as R12 and many programs write it) with its
  // VERTEX records and SEQEND.
  std::string OldPolyline(const std::vector<std::array<double, 3>>& vertices, bool closed) {
    // The header's handle is kept because each vertex takes a new one. Group 66 announces the
    // vertices, and SEQEND closes them.
    const std::string handle = Entity("POLYLINE", "0", 256, "AcDb2dPolyline",
                                      G(66, "1") + G(10, "0.0") + G(20, "0.0") + G(30, "0.0") +
                                          G(70, closed ? "1" : "0"));
    for (const auto& v : vertices) {
      Entity("VERTEX", "0", 256, "AcDbVertex",
             G(100, "AcDb2dVertex") + G(10, Num(v[0])) + G(20, Num(v[1])) + G(30, "0.0") +
                 (v[2] != 0 ? G(42, Num(v[2])) : ""));
    }
    Entity("SEQEND", "0", 256, "AcDbEntity", "");
    return handle;
  }
  std::string Text(double x, double y, double height, const std::string& text,
                   const std::string& layer = "0", int color = 256, double rotationDegrees = 0) {
    return Entity("TEXT", layer, color, "AcDbText",
                  G(10, Num(x)) + G(20, Num(y)) + G(30, "0.0") + G(40, Num(height)) + G(1, text) +
                      (rotationDegrees != 0 ? G(50, Num(rotationDegrees)) : "") + G(100, "AcDbText"));
  }
  // An INSERT with attributes (tag, text, x, y, invisible).
  struct Attribute {
    std::string tag, text;
    double x = 0, y = 0;
    bool invisible = false;
  };
  std::string Insert(const std::string& block, double x, double y, double scale = 1,
                     double rotationDegrees = 0, const std::string& layer = "0", int color = 256,
                     const std::vector<Attribute>& attributes = {}, double scaleY = 0) {
    // A scaleY of 0 means the same as scale: scale 2 alone writes 2, 2, 2.
    if (scaleY == 0) scaleY = scale;
    std::string groups = (attributes.empty() ? std::string() : G(66, "1")) + G(2, block) +
                         G(10, Num(x)) + G(20, Num(y)) + G(30, "0.0") + G(41, Num(scale)) +
                         G(42, Num(scaleY)) + G(43, Num(scale)) + G(50, Num(rotationDegrees));
    const std::string handle = Entity("INSERT", layer, color, "AcDbBlockReference", groups);
    if (attributes.empty()) return handle;
    for (const Attribute& a : attributes) {
      // Attributes belong to the insert, so its handle is their owner. Their positions are written
      // as given, without the insert's position, scale or rotation.
      Out() += G(0, "ATTRIB") + G(5, Handle()) + G(330, handle) + G(100, "AcDbEntity") +
               G(8, layer) + G(100, "AcDbText") + G(10, Num(a.x)) + G(20, Num(a.y)) +
               G(30, "0.0") + G(40, "2.5") + G(1, a.text) + G(100, "AcDbAttribute") +
               G(2, a.tag) + G(70, a.invisible ? "1" : "0");
    }
    Out() += G(0, "SEQEND") + G(5, Handle()) + G(330, handle) + G(100, "AcDbEntity") + G(8, layer);
    return handle;
  }

  std::string Text() const {
    std::string text = dxf::NewDrawingText();
    // Returns the position just behind the marker, so that a search from there finds the next one.
    // A missing marker makes insert() throw std::out_of_range.
    auto insertBefore = [&text](const std::string& marker, const std::string& what, size_t from) {
      const size_t at = text.find(marker, from);
      text.insert(at, what);
      return at + what.size() + marker.size();
    };
    // Relies on the new drawing's table order: the first ENDTAB must close the layers, the second
    // the block records.
    size_t pos = insertBefore("  0\nENDTAB", layers_, 0);
    insertBefore("  0\nENDTAB", records_, pos);
    const size_t entities = text.find("ENTITIES\n");
    // The last ENDBLK before the entities lies in the BLOCKS section, so the next ENDSEC is the
    // one that closes it.
    insertBefore("  0\nENDSEC", blocks_, text.rfind("ENDBLK", entities));
    // Searched again because inserting the blocks has moved the section; 9 is the length of the
    // marker with its line feed.
    text.insert(text.find("ENTITIES\n") + 9, entities_);
    const size_t seed = text.find("$HANDSEED\n  5\n");
    // Replaces a seed of two characters, as the length is that of "40". The new seed lies far
    // above the handles counted from 100 (hexadecimal) on.
    text.replace(seed, std::string("$HANDSEED\n  5\n40").size(), "$HANDSEED\n  5\nFFFFF");
    return text;
  }

  // A failed read marks the test as failed with line and reason but does not stop it, and the
  // caller gets null.
  std::unique_ptr<dxf::Drawing> Read() const {
    dxf::ReadResult read = dxf::ReadDrawing(Text(), "test.dxf");
    EXPECT_TRUE(read.drawing) << "line " << read.line << ": " << read.reason;
    return std::move(read.drawing);
  }

  // Reads the text as hexadecimal: "1F" gives 31.
  static uint64_t HandleValue(const std::string& handle) { return std::stoull(handle, nullptr, 16); }

 private:
  // Pads the code to three places, so 5 becomes "  5"; the markers searched for in Text() have the
  // same form.
  static std::string G(int code, const std::string& value) {
    char codeText[8];
    std::snprintf(codeText, sizeof codeText, "%3d", code);
    return std::string(codeText) + "\n" + value + "\n";
  }
  // Seventeen digits bring back exactly the same double when read.
  static std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }
  std::string Handle() {
    char text[16];
    std::snprintf(text, sizeof text, "%X", next_++);
    return text;
  }
  std::string& Out() { return block_.empty() ? entities_ : blocks_; }
  std::string Entity(const std::string& type, const std::string& layer, int color,
                     const std::string& subclass, const std::string& groups) {
    // Taken first, since the record needs it and the caller gets it back. Colour 256 writes no
    // group 62, which DXF reads as by layer.
    const std::string handle = Handle();
    Out() += G(0, type) + G(5, handle) + G(330, block_.empty() ? kModelSpace : block_) +
             G(100, "AcDbEntity") + G(8, layer) + (color == 256 ? "" : G(62, std::to_string(color))) +
             G(100, subclass) + groups;
    return handle;
  }

  std::string layers_, records_, blocks_, entities_, block_;
  // Starts above the new drawing's own seed, 40, so these handles do not meet those already in its
  // text.
  int next_ = 0x100;
};

// The scene of a test drawing.
inline cadhost::DrawingScene SceneOf(const dxf::Drawing& drawing) {
  return cadhost::DrawingScene::Build(*drawing.database(), &drawing);
}

}  // namespace hosttest
