#pragma once
// Plots a drawing's scene to a PDF page: the drawing's extents or a window of it, on A4 to
// A0 upright or across, fitted to the page or at a scale, black on white or in the
// drawing's colours (white ones black). Lines and arcs stay vectors and texts stay texts,
// so that the PDF can be searched and its texts copied. The file is replaced whole or not
// at all (os/replacing_file.h).

#include <QPageSize>
#include <string>

#include "drawing_scene.h"

namespace cadhost {

struct PlotSettings {
  QPageSize::PageSizeId paper = QPageSize::A4;
  bool landscape = true;
  bool fit = true;
  // Without `fit`: millimetres on paper per drawing unit (1:2 is 0.5).
  double scale = 1;
  bool colors = false;
  SceneBox area;  // empty: the drawing's extents
};

// The margin left blank round the page, in millimetres.
inline constexpr double kPlotMarginMm = 10;

// Writes the page; false with a German `error` (nothing drawn, a file that cannot be
// written). `usedScale` receives the millimetres per unit the plot came out at.
bool WritePlotPdf(const DrawingScene& scene, const PlotSettings& settings, const std::string& path,
                  std::string& error, double* usedScale = nullptr);

// "A4" .. "A0" and back; false / empty for other names.
bool PaperOfName(const std::string& name, QPageSize::PageSizeId& paper);
std::string NameOfPaper(QPageSize::PageSizeId paper);

// "1:2", "2:1", "1", "0.5" as millimetres per unit (1e-6 to 1e6); "Einpassen"/"E"/"_Fit"
// or empty as fit. False for anything else.
bool ParsePlotScale(const std::string& text, bool& fit, double& scale);

}  // namespace cadhost
