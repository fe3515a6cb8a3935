#pragma once
// Entities that the drawing database keeps as data for drawing them (LINE, LWPOLYLINE,
// CIRCLE, ARC, MTEXT), and the stand-ins for records of any other kind, which are kept
// in place and written back exactly as read.

#include <string>
#include <vector>

#include "cad/db.h"

namespace dxf {
class ObjectLoader;
}

struct AcGePoint3d {
  double x = 0;
  double y = 0;
  double z = 0;
};

class CAD_API AcDbLine : public AcDbEntity {
  CAD_RX_DECLARE(AcDbLine)
 public:
  AcDbLine() = default;
  AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : start_(start), end_(end) {}
  const AcGePoint3d& startPoint() const { return start_; }
  const AcGePoint3d& endPoint() const { return end_; }

 private:
  friend class dxf::ObjectLoader;
  AcGePoint3d start_;
  AcGePoint3d end_;
};

class CAD_API AcDbCircle : public AcDbEntity {
  CAD_RX_DECLARE(AcDbCircle)
 public:
  AcDbCircle() = default;
  AcDbCircle(const AcGePoint3d& center, double radius) : center_(center), radius_(radius) {}
  const AcGePoint3d& center() const { return center_; }
  double radius() const { return radius_; }

 private:
  friend class dxf::ObjectLoader;
  AcGePoint3d center_;
  double radius_ = 0;
};

// Angles in radians, counter-clockwise from the start to the end angle.
class CAD_API AcDbArc : public AcDbCircle {
  CAD_RX_DECLARE(AcDbArc)
 public:
  double startAngle() const { return startAngle_; }
  double endAngle() const { return endAngle_; }

 private:
  friend class dxf::ObjectLoader;
  double startAngle_ = 0;
  double endAngle_ = 0;
};

// A lightweight polyline: 2D vertices with bulges, open or closed.
class CAD_API AcDbPolyline : public AcDbEntity {
  CAD_RX_DECLARE(AcDbPolyline)
 public:
  struct Vertex {
    double x = 0;
    double y = 0;
    double bulge = 0;
  };
  const std::vector<Vertex>& vertices() const { return vertices_; }
  unsigned numVerts() const { return static_cast<unsigned>(vertices_.size()); }
  bool isClosed() const { return closed_; }
  double elevation() const { return elevation_; }

 private:
  friend class dxf::ObjectLoader;
  std::vector<Vertex> vertices_;
  bool closed_ = false;
  double elevation_ = 0;
};

// MTEXT's direction as read: its rotation in radians (from the direction vector 11/21 when
// the record has one, else group 50) and its attachment (71): 1 to 9, the top, middle and
// bottom rows of left, centre and right.
struct AcDbMTextPlacement {
  double rotation = 0;
  int attachment = 1;
  friend bool operator==(const AcDbMTextPlacement&, const AcDbMTextPlacement&) = default;
};

// Multi-line text; contents with its formatting codes, UTF-8.
class CAD_API AcDbMText : public AcDbEntity {
  CAD_RX_DECLARE(AcDbMText)
 public:
  const std::string& contents() const { return contents_; }
  const AcGePoint3d& location() const { return location_; }
  double textHeight() const { return height_; }
  double width() const { return width_; }
  // Rotation and attachment as read; the defaults for texts made since.
  const AcDbMTextPlacement& placement() const { return placement_.get(); }

 private:
  friend class dxf::ObjectLoader;
  std::string contents_;
  AcGePoint3d location_;
  double height_ = 0;
  double width_ = 0;
  AcDbSparseValues<AcDbMTextPlacement> placement_;
};

// An entity of a kind the host does not interpret (HATCH, DIMENSION, ...).
class CAD_API AcDbUnmodeledEntity : public AcDbEntity {
  CAD_RX_DECLARE(AcDbUnmodeledEntity)
 public:
  // The record's DXF type, e.g. "HATCH".
  const std::string& dxfType() const { return type_; }

 private:
  friend class dxf::ObjectLoader;
  std::string type_;
};

// A non-graphical object or table record of a kind the host does not interpret.
class CAD_API AcDbUnmodeledObject : public AcDbObject {
  CAD_RX_DECLARE(AcDbUnmodeledObject)
 public:
  const std::string& dxfType() const { return type_; }

 private:
  friend class dxf::ObjectLoader;
  std::string type_;
};
