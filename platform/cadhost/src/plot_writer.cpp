/*
 * Turns a scene into a one-page PDF that is built in memory and goes to disk only once the page is
 * complete. WritePlotPdf picks the area, works out a scale in device units per drawing unit and an
 * origin that centres the area, and hands both to a PagePainter with the items the scene finds
 * there. Polylines gather in a shared path, which has to be stroked before the pen changes colour;
 * arcs and texts are drawn at once. Separate helpers turn paper names and scale texts into values
 * and answer bad input with false or an empty name.
 */
#include "plot_writer.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>

#include "aci_colors.h"
#include "os/replacing_file.h"
#include "os/text.h"
#include "text_layout.h"

namespace cadhost {
namespace {

constexpr int kResolution = 1200;  // device units per inch of the PDF
constexpr double kUnitsPerMm = kResolution / 25.4;
constexpr double kLineWidthMm = 0.25;
// About 2.36 device units: between points on the whole-unit grid, steps of 0, 1 or 2 units count
// as too fine and a step of 3 is drawn.
constexpr double kDetail = 0.05 * kUnitsPerMm;  // a twentieth of a millimetre

QColor PenColor(const SceneItem& item, bool colors) {
  if (!colors || item.rgb == 0xFFFFFF) return Qt::black;  // white lines on white paper: black
  return QColor::fromRgb(item.rgb);
}

// Draws the scene's items into the painter, whose units are the page's device units, with
// `toPage` mapping drawing points there.
class PagePainter {
 public:
  // `scale` is in device units per drawing unit, not millimetres, and `origin` is where the
  // drawing's (0, 0) lands on the page, which may well be off the paper. Painter and scene are
  // held by reference and must outlive this object.
  PagePainter(QPainter& painter, const DrawingScene& scene, double scale, QPointF origin,
              bool colors)
      : painter_(painter), scene_(scene), scale_(scale), origin_(origin), colors_(colors) {}

  // Drawing y runs up and page y down, hence the minus. At 1:1 (47.24 units per mm) the point (10,
  // 20) lands 472 units right of the origin and 945 above it.
  QPointF Map(const ScenePoint& p) const {
    return {origin_.x() + p.x * scale_, origin_.y() - p.y * scale_};
  }
  // Points of lines on the grid of device units (a 47th of a millimetre): whole numbers
  // take half the room in the page's content, which is most of the time spent writing it.
  QPointF MapOnGrid(const ScenePoint& p) const {
    const QPointF exact = Map(p);
    return {std::round(exact.x()), std::round(exact.y())};
  }

  // Arcs and texts may reach the page before polylines that came earlier in `items`, as those wait
  // in path_. This cannot be seen, since whatever waits has the same colour.
  void Draw(const std::vector<uint32_t>& items) {
    QPen pen(Qt::black, kLineWidthMm * kUnitsPerMm, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter_.setBrush(Qt::NoBrush);
    QColor last = Qt::black;
    painter_.setPen(pen);
    for (const uint32_t index : items) {
      const SceneItem& item = scene_.items()[index];
      const QColor color = PenColor(item, colors_);
      if (color != last) {
        // The waiting polylines belong to the old colour; stroked after setPen they would take the
        // new one.
        Flush();
        pen.setColor(color);
        painter_.setPen(pen);
        last = color;
      }
      switch (item.kind) {
        case SceneItem::Polyline:
          DrawPolyline(item);
          break;
        case SceneItem::Arc:
          DrawArc(item);
          break;
        case SceneItem::Text:
          DrawText(scene_.texts()[item.first]);
          break;
      }
    }
    Flush();
  }

 private:
  // Polylines of one colour go out as one path: a stroke per polyline makes the page
  // several times slower to write and to show.
  // Points closer on paper than kDetailMm to the last one drawn are left out (the last
  // point of each polyline is always drawn): finer detail does not show in print.
  void DrawPolyline(const SceneItem& item) {
    const auto& points = scene_.points();
    // Reads the first point unchecked, so a polyline item needs at least one point.
    QPointF last = MapOnGrid(points[item.first]);
    path_.moveTo(last);
    const uint32_t end = item.first + item.count;
    for (uint32_t i = item.first + 1; i < end; ++i) {
      const QPointF next = MapOnGrid(points[i]);
      // Measured from the last point drawn, not from the neighbour, so a curve of many tiny steps
      // still gets a point whenever the steps add up to kDetail in x or y.
      if (i + 1 < end && std::abs(next.x() - last.x()) < kDetail &&
          std::abs(next.y() - last.y()) < kDetail)
        continue;
      path_.lineTo(next);
      last = next;
    }
    if (item.closed) path_.closeSubpath();
    // Keeps a drawing of a single colour from growing one endless path. The check comes after a
    // whole polyline, so a path can exceed the limit but no polyline is split.
    if (path_.elementCount() > kPathElements) Flush();
  }

  void Flush() {
    if (path_.isEmpty()) return;
    painter_.drawPath(path_);
    path_.clear();
  }

  void DrawArc(const SceneItem& item) {
    const SceneArc& arc = scene_.arcs()[item.first];
    const double r = arc.radius * scale_;
    const QPointF center = Map(arc.center);
    const QRectF box(center.x() - r, center.y() - r, 2 * r, 2 * r);
    // The tolerance lets a full turn that rounding left slightly short still come out as a closed
    // ellipse without end caps.
    if (arc.sweep >= 2 * std::numbers::pi - 1e-12) {
      painter_.drawEllipse(box);
      return;
    }
    QPainterPath path;
    // Without this move, arcTo would draw a line from the path's (0, 0) to the arc's start. Qt
    // counts these angles in degrees, counter-clockwise as seen on the page, so the drawing's
    // angles need no change of sign for the flipped y.
    path.arcMoveTo(box, arc.start * 180 / std::numbers::pi);
    path.arcTo(box, arc.start * 180 / std::numbers::pi, arc.sweep * 180 / std::numbers::pi);
    painter_.drawPath(path);
  }

  // As the view sets texts (text_layout.h).
  void DrawText(const SceneText& text) {
    const double height = text.height * scale_;
    // Written as a negation so that NaN is turned away too.
    if (!(height > 0) || !std::isfinite(height)) return;
    const double pixelSize = FontPixelsForCapHeight(height);
    // Font and metrics are renewed only when the size changes. fontPixels_ starts at 0 and a size
    // here is above 0, so the first text fills metrics_ before it is read below. Qt takes no pixel
    // size under 1, hence the lower bound.
    if (pixelSize != fontPixels_) {
      font_.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
      painter_.setFont(font_);
      fontPixels_ = pixelSize;
      metrics_.emplace(painter_.font(), painter_.device());
    }
    const double lineStep = TextLineStep(height);
    double baseline = FirstBaseline(text, height);
    // Must come after setFont: a turned frame restores the painter's state when it ends, and a
    // font set inside it would be lost while fontPixels_ still claimed it was in place.
    const TextFrame frame(painter_, Map(text.at), text.rotation);
    for (uint32_t k = 0; k < text.lineCount; ++k) {
      const std::string_view line = scene_.Line(text, k);
      const QString shown = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
      // The width matters only for centred and right-aligned lines; LineStart ignores it for the
      // others, which saves measuring them.
      const double advance = text.hAlign == 0 ? 0 : metrics_->horizontalAdvance(shown);
      const double x = LineStart(text, advance);
      painter_.drawText(frame.At(x, baseline), shown);
      baseline += lineStep;
    }
  }

  QPainter& painter_;
  const DrawingScene& scene_;
  double scale_;
  QPointF origin_;
  bool colors_;
  static constexpr int kPathElements = 20000;
  QPainterPath path_;
  QFont font_{QStringLiteral("DejaVu Sans")};
  double fontPixels_ = 0;
  std::optional<QFontMetricsF> metrics_;
};

}  // namespace

// Leaves `paper` untouched when the name is unknown, so a caller's default survives.
bool PaperOfName(const std::string& name, QPageSize::PageSizeId& paper) {
  static const std::pair<const char*, QPageSize::PageSizeId> kPapers[] = {{"A4", QPageSize::A4},
                                                                          {"A3", QPageSize::A3},
                                                                          {"A2", QPageSize::A2},
                                                                          {"A1", QPageSize::A1},
                                                                          {"A0", QPageSize::A0}};
  for (const auto& [known, id] : kPapers) {
    if (os::EqualsNoCase(name, known)) {
      paper = id;
      return true;
    }
  }
  return false;
}

std::string NameOfPaper(QPageSize::PageSizeId paper) {
  switch (paper) {
    case QPageSize::A4:
      return "A4";
    case QPageSize::A3:
      return "A3";
    case QPageSize::A2:
      return "A2";
    case QPageSize::A1:
      return "A1";
    case QPageSize::A0:
      return "A0";
    default:
      return "";
  }
}

// Blanks are dropped and a comma counts as a decimal point: "1,5 : 10" becomes 1.5 / 10 = 0.15.
// Fit leaves `scale` as it was; a ratio out of range has already overwritten both outputs when
// false comes back.
bool ParsePlotScale(const std::string& text, bool& fit, double& scale) {
  std::string t;
  for (const char c : text) {
    if (c != ' ' && c != '\t') t += c == ',' ? '.' : c;
  }
  if (t.empty() || os::EqualsNoCase(t, "Einpassen") || os::EqualsNoCase(t, "E") ||
      os::EqualsNoCase(t, "_Fit")) {
    fit = true;
    return true;
  }
  auto number = [](const std::string& part, double& value) {
    if (part.empty()) return false;
    char* end = nullptr;
    value = std::strtod(part.c_str(), &end);
    // The whole part must be a number, so "1:2:3" fails at the second colon. Zero is refused,
    // which also keeps the division below sound.
    return end != nullptr && *end == '\0' && std::isfinite(value) && value > 0;
  };
  const size_t colon = t.find(':');
  double paper = 1, units = 1;
  if (colon == std::string::npos
          ? !number(t, paper)
          : !number(t.substr(0, colon), paper) || !number(t.substr(colon + 1), units)) {
    return false;
  }
  fit = false;
  scale = paper / units;
  // From a millionth of a millimetre per unit to a kilometre: beyond, nothing shows.
  return std::isfinite(scale) && scale >= 1e-6 && scale <= 1e6;
}

bool WritePlotPdf(const DrawingScene& scene, const PlotSettings& settings, const std::string& path,
                  std::string& error, double* usedScale) {
  const SceneBox area = settings.area.IsEmpty() ? scene.extents() : settings.area;
  if (area.IsEmpty()) {
    error = "Die Zeichnung ist leer: es gibt nichts zu plotten.";
    return false;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends painter and writer, in that order, before `bytes` is read below.
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("cadhost"));
    writer.setResolution(kResolution);
    writer.setPageLayout(
        QPageLayout(QPageSize(settings.paper),
                    settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(kPlotMarginMm, kPlotMarginMm, kPlotMarginMm, kPlotMarginMm),
                    QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
      error = "Der PDF-Druck lässt sich nicht beginnen.";
      return false;
    }
    // Width and height are those of the area inside the margins, and (0, 0) is its corner. A4
    // across leaves 277 x 190 mm, about 13087 x 8976 units.
    const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    const double w = std::max(area.Width(), 1e-9), h = std::max(area.Height(), 1e-9);
    const double scale =
        settings.fit ? std::min(page.width() / w, page.height() / h) : settings.scale * kUnitsPerMm;
    // A single point has neither width nor height: on A4 across it would fit at 190 / 1e-9 =
    // 1.9e11 mm per unit, and is refused here.
    if (!std::isfinite(scale) || scale <= 0 || scale / kUnitsPerMm > 1e9) {
      error = "Der Bereich ist zu klein, um ihn auf das Papier einzupassen.";
      return false;
    }
    // Set before the file is written, so it can hold a value even when the function then returns
    // false.
    if (usedScale) *usedScale = scale / kUnitsPerMm;
    // The area's middle on the page's middle; what does not fit at a scale is cut off.
    const QPointF origin(page.center().x() - (area.minX + area.maxX) / 2 * scale,
                         page.center().y() + (area.minY + area.maxY) / 2 * scale);
    painter.setClipRect(page);
    PagePainter(painter, scene, scale, origin, settings.colors).Draw(scene.ItemsIn(area));
    painter.end();
  }
  os::ReplacingFile out(path, os::ReplacingFile::Mode::New);
  // Commit runs only after a complete Write; if either fails, out.error() gives the system's
  // reason for the message.
  if (!out.Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) ||
      !out.Commit()) {
    error =
        "Die Datei " + path + " kann nicht geschrieben werden: " + std::strerror(out.error()) + ".";
    return false;
  }
  return true;
}

}  // namespace cadhost
