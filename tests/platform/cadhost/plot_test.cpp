// PLOT and PNGOUT: the PDF page as poppler reads it (its size, the title block's texts as
// texts, the scale from the distance of two texts), the plot prompts with their defaults
// on a journal without a window, and the errors.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/commands.h"
#include "cad/dblayer.h"
#include "cad/dbopened.h"
#include "cad/documents.h"
#include "cad/editor.h"
#include "cadhost_test_support.h"
#include "drawing_commands.h"
#include "drawing_view.h"
#include "host_commands.h"
#include "main_window.h"
#include "plot_writer.h"
#include "shell_run.h"
#include "temp_folder.h"
#include "window_session.h"

namespace {

using cadhost::PlotSettings;
using hosttest::TestDxf;
using testsupport::CommandOutput;

// GoogleTest takes ownership of the environment and deletes it. The pointer only gives the call an
// initializer to run in, so that it is registered before the tests start.
const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new hosttest::QtEnvironment);

// "W x H" in points, as pdfinfo gives the page size.
std::string PageSize(const std::string& pdf) {
  const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
  static const QRegularExpression pattern(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)");
  const QRegularExpressionMatch match = pattern.match(QString::fromStdString(info));
  // Without a size line the whole pdfinfo output is returned, so a failing comparison shows what
  // the tool said instead of an empty string.
  if (!match.hasMatch()) return info;
  // Rounding to whole points lets the tests name plain sizes: the 420 mm of an A3 side are 420 *
  // 72 / 25.4 = 1190.55 points and compare as 1191.
  return std::to_string(std::lround(match.captured(1).toDouble())) + " x " +
         std::to_string(std::lround(match.captured(2).toDouble()));
}

// The left edge of `word` on the page in points, from pdftotext's word boxes; -1 if absent.
double WordLeft(const std::string& pdf, const std::string& word) {
  const std::string boxes = CommandOutput("pdftotext -bbox '" + pdf + "' -");
  // Built anew on each call because it holds the word, which is escaped so that its characters
  // match literally. The pattern wants the whole word box, so a longer word containing it does not
  // count; of several equal words the first one is measured.
  const QRegularExpression pattern("<word xMin=\"([0-9.]+)\"[^>]*>" +
                                   QRegularExpression::escape(QString::fromStdString(word)) +
                                   "</word>");
  const QRegularExpressionMatch match = pattern.match(QString::fromStdString(boxes));
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

TEST(Plot, TheExampleDrawingsTitleBlockTextsAreTextsOnTheChosenPaper) {
  const dxf::ReadResult read = dxf::ReadDrawingFile(std::string(EXAMPLES_DIR) + "/Welle.dxf");
  ASSERT_TRUE(read.drawing) << read.reason;
  const cadhost::DrawingScene scene = hosttest::SceneOf(*read.drawing);
  TempFolder folder;
  struct Case {
    QPageSize::PageSizeId paper;
    bool landscape;
    const char* size;
  };
  // The sizes follow from paper and orientation: A3 landscape is 420 x 297 mm, A4 upright 210 x
  // 297 mm, A0 landscape 1189 x 841 mm, each times 72 / 25.4 and rounded.
  for (const Case& c : std::vector<Case>{{QPageSize::A3, true, "1191 x 842"},
                                         {QPageSize::A4, false, "595 x 842"},
                                         {QPageSize::A0, true, "3370 x 2384"}}) {
    PlotSettings settings;
    settings.paper = c.paper;
    settings.landscape = c.landscape;
    const std::string pdf = folder.File(cadhost::NameOfPaper(c.paper) + ".pdf");
    std::string error;
    ASSERT_TRUE(cadhost::WritePlotPdf(scene, settings, pdf, error)) << error;
    EXPECT_EQ(PageSize(pdf), c.size) << pdf;
    const std::string text = CommandOutput("pdftotext '" + pdf + "' -");
    // pdftotext finds these only if the plot writes characters; letters drawn as outlines would
    // look the same on paper and fail here. "Köhler" also checks that a letter beyond ASCII
    // survives the way through the font's encoding.
    for (const char* wanted : {"Antriebswelle", "W-1040-00", "M. Köhler", "14.03.2025", "Allgemeintoleranz"}) {
      EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " on " << pdf << ":\n" << text;
    }
  }
}

// The numbers the example's balloons show, as pdftotext finds them on a plotted page: the
// lines that are a whole number from 1 to 16 alone.
int BalloonNumbersOnPage(const std::string& pdf) {
  const std::string text = CommandOutput("pdftotext '" + pdf + "' -");
  // The anchors make the number stand alone on its line: "7" and "16" count, while "17", "0",
  // "2025" or "16 h6" do not. Lines are counted, not different numbers, so a repeated number
  // counts twice.
  static const QRegularExpression number(R"(^(1[0-6]|[1-9])$)");
  int found = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    found += number.match(QString::fromStdString(line)).hasMatch() ? 1 : 0;
  }
  return found;
}

// Switching the balloons' layer off hides each balloon whole, its number included, as a
// designer expects of a layer that holds the part references.
TEST(Plot, TheExampleBalloonsGoWithTheirLayer) {
  const dxf::ReadResult read = dxf::ReadDrawingFile(std::string(EXAMPLES_DIR) + "/Welle.dxf");
  ASSERT_TRUE(read.drawing) << read.reason;
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(cadhost::WritePlotPdf(hosttest::SceneOf(*read.drawing), PlotSettings{}, folder.File("ein.pdf"), error))
      << error;
  // The count with the layer on is the counter-check for the zero below: without it, a pattern
  // that matches nothing would pass as hidden balloons.
  EXPECT_EQ(BalloonNumbersOnPage(folder.File("ein.pdf")), 15);
  {
    // The braces end the write access to the layer before the next scene is built from the same
    // database.
    AcDbOpened<AcDbLayerTableRecord> layer(LayerIdOf(*read.drawing->database(), "POSITIONEN"), AcDb::kForWrite);
    ASSERT_EQ(layer.status(), Acad::eOk);
    ASSERT_EQ(layer->setIsOff(true), Acad::eOk);
  }
  ASSERT_TRUE(cadhost::WritePlotPdf(hosttest::SceneOf(*read.drawing), PlotSettings{}, folder.File("aus.pdf"), error))
      << error;
  EXPECT_EQ(BalloonNumbersOnPage(folder.File("aus.pdf")), 0);
}

TEST(Plot, AtAScaleTheDistanceOnPaperIsTheDrawingsTimesTheScale) {
  TestDxf dxf;
  dxf.Text(0, 0, 5, "LINKS");
  dxf.Text(100, 0, 5, "RECHTS");
  // The line sets the extents, 160 units wide from -10 to 150, so both words lie well inside them.
  // At 2:1 that makes 320 mm, still less than the 420 mm of a landscape A3 sheet.
  dxf.Line(-10, -10, 150, 20);
  const auto drawing = dxf.Read();
  const cadhost::DrawingScene scene = hosttest::SceneOf(*drawing);
  TempFolder folder;
  // An inch is 72 points and 25.4 mm.
  constexpr double kPointsPerMm = 72 / 25.4;
  struct Case {
    const char* scale;
    double mm;  // between the two texts on paper
  };
  for (const Case& c : std::vector<Case>{{"1:1", 100}, {"1:2", 50}, {"2:1", 200}}) {
    PlotSettings settings;
    ASSERT_TRUE(cadhost::ParsePlotScale(c.scale, settings.fit, settings.scale));
    settings.paper = QPageSize::A3;
    const std::string pdf = folder.File("massstab.pdf");
    std::string error;
    double used = 0;
    ASSERT_TRUE(cadhost::WritePlotPdf(scene, settings, pdf, error, &used)) << error;
    // The words start 100 units apart, so millimetres on paper divided by 100 is the factor
    // itself: 1:2 gives 50 / 100 = 0.5.
    EXPECT_DOUBLE_EQ(used, c.mm / 100);
    const double left = WordLeft(pdf, "LINKS"), right = WordLeft(pdf, "RECHTS");
    // An absent word reads as -1, and the difference of two such values would be a meaningless 0,
    // so the loop stops here before measuring.
    ASSERT_GE(left, 0) << c.scale;
    ASSERT_GE(right, 0) << c.scale;
    EXPECT_NEAR(right - left, c.mm * kPointsPerMm, 2) << c.scale;
  }
  // A window: its middle is the page's middle, filled from margin to margin.
  PlotSettings window;
  // The window is 40 units wide and 15 high, flatter than the page, so its width decides the
  // fitted scale. Paper and orientation stay at their defaults, a landscape A4 page 842 points
  // wide.
  window.area = {90, -5, 130, 10};
  const std::string pdf = folder.File("fenster.pdf");
  std::string error;
  ASSERT_TRUE(cadhost::WritePlotPdf(scene, window, pdf, error)) << error;
  EXPECT_LT(WordLeft(pdf, "LINKS"), 0) << "outside the window";
  // RECHTS starts at x = 100, which is (100 - 90) / 40 = a quarter of the window's width. On paper
  // that is a quarter of the width between the margins, plus the left margin.
  EXPECT_NEAR(WordLeft(pdf, "RECHTS"), (842 - 2 * cadhost::kPlotMarginMm * kPointsPerMm) / 4 +
                                           cadhost::kPlotMarginMm * kPointsPerMm, 3);
}

TEST(Plot, ScalesAreFitOrOneToNAndOthersAreRefused) {
  struct Case {
    const char* text;
    bool valid;
    bool fit;
    double scale;
  };
  // The first number is the paper's and the second the drawing's, so "1:5" is 1 / 5 = 0.2. Blanks
  // around the colon, a decimal comma and a lone factor are accepted, and empty text means fit.
  // "1:1e300" is refused although its quotient is still a finite number.
  for (const Case& c : std::vector<Case>{{"", true, true, 0},
                                         {"Einpassen", true, true, 0},
                                         {"e", true, true, 0},
                                         {"1:5", true, false, 0.2},
                                         {"2 : 1", true, false, 2},
                                         {"0,5", true, false, 0.5},
                                         {"1:0", false, false, 0},
                                         {"-1:2", false, false, 0},
                                         {"groß", false, false, 0},
                                         {"1:2:3", false, false, 0},
                                         {"1:1e300", false, false, 0}}) {
    bool fit = false;
    double scale = 0;
    EXPECT_EQ(cadhost::ParsePlotScale(c.text, fit, scale), c.valid) << c.text;
    // What a refused text leaves in the two results is not laid down here.
    if (!c.valid) continue;
    EXPECT_EQ(fit, c.fit) << c.text;
    // When fitting, the scale comes from the drawing and the paper later on, so its value is not
    // compared.
    if (!c.fit) {
      EXPECT_DOUBLE_EQ(scale, c.scale) << c.text;
    }
  }
}

TEST(Plot, NothingToPlotOrAFileThatCannotBeWrittenIsToldAndWritesNothing) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(cadhost::WritePlotPdf(cadhost::DrawingScene{}, PlotSettings{}, folder.File("leer.pdf"), error));
  EXPECT_EQ(error, "Die Zeichnung ist leer: es gibt nichts zu plotten.");
  TestDxf dxf;
  dxf.Line(0, 0, 10, 10);
  const auto drawing = dxf.Read();
  // The folder "fehlt" does not exist, so the file cannot be created.
  const std::string missing = folder.File("fehlt/plot.pdf");
  EXPECT_FALSE(cadhost::WritePlotPdf(hosttest::SceneOf(*drawing), PlotSettings{}, missing, error));
  EXPECT_NE(error.find("kann nicht geschrieben werden"), std::string::npos) << error;
  // A window far smaller than anything drawn cannot be fitted to the paper.
  PlotSettings tiny;
  // Filling a sheet with this window would take a factor in the order of 1e302.
  tiny.area = {0, 0, 1e-300, 1e-300};
  EXPECT_FALSE(cadhost::WritePlotPdf(hosttest::SceneOf(*drawing), tiny, folder.File("winzig.pdf"), error));
  EXPECT_EQ(error, "Der Bereich ist zu klein, um ihn auf das Papier einzupassen.");
  // Checked after all three failures: none may leave an empty or half-written file behind.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

// Without a window, as a headless journal: Enter takes every default, the PDF lands
// beside the drawing; PNGOUT pictures the extents.
TEST(PlotCommand, EnterTakesTheDefaultsWithoutAWindow) {
  cadhost::RegisterHostCommands();
  TempFolder folder;
  const std::string drawing = folder.File("Welle.dxf");
  // The default PDF and PNG land beside the drawing, so the test works on a copy and leaves the
  // examples folder alone.
  std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/Welle.dxf", drawing);
  cadhost::CommandLine& commandLine = cadhost::CommandLine::Instance();
  commandLine.ClearTranscript();
  // PLOT asks for area, paper, orientation, scale, colour and file, hence six empty answers, then
  // one for PNGOUT's file. In the second round "0,0 1" is refused and the window asked for again,
  // which takes one more answer. A prompt added or dropped shifts every later answer, so this list
  // has to change with the prompts.
  commandLine.SetInput(cadhost::ScriptedInput({"PLOT", "", "", "", "", "", "", "PNGOUT", "", "_PLOT", "Fenster",
                                               "0,0 1", "0,0 100,50", "A2", "Hoch", "1:2", "Farbig",
                                               folder.File("fenster.pdf")}));
  // The document manager is shared by all tests of the process, so a drawing may already be open
  // from an earlier one.
  if (acDocManagerPtr()->curDocument() == nullptr) cadhost::OpenNewDrawing("Zeichnung1.dxf");
  ASSERT_TRUE(cadhost::OpenDrawingFile(drawing));
  EXPECT_TRUE(cadhost::RunCommandLoop());
  // The command line is a single shared object; without this the script would stay attached to it
  // after the test.
  commandLine.SetInput(nullptr);
  const std::string out = commandLine.Transcript();
  // The text stops after "1:" because the fitted scale depends on the drawing's extents.
  EXPECT_NE(out.find("Zeichnung geplottet: " + folder.File("Welle.pdf") + " (A4 quer, 1:"), std::string::npos) << out;
  EXPECT_NE(out.find("\"0,0 1\" ist kein Fenster X1,Y1 X2,Y2."), std::string::npos) << out;
  EXPECT_NE(out.find("Zeichnung geplottet: " + folder.File("fenster.pdf") + " (A2 hoch, 1:2)."), std::string::npos)
      << out;
  EXPECT_EQ(PageSize(folder.File("Welle.pdf")), "842 x 595");
  EXPECT_EQ(PageSize(folder.File("fenster.pdf")), "1191 x 1684");
  const QImage picture(QString::fromStdString(folder.File("Welle.png")));
  // A missing or unreadable picture has size 0 x 0 and fails here as well.
  EXPECT_EQ(picture.size(), QSize(1600, 1000));
}

// A designer's round in the main window: POSITIONEN off and on, a zoom window and back,
// then the plot, whose texts poppler finds.
TEST(PlotCommand, TheExampleDrawingInTheWindowLayersZoomAndPlot) {
  cadhost::RegisterHostCommands();
  TempFolder folder;
  const std::string drawing = folder.File("Welle.dxf");
  std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/Welle.dxf", drawing);
  cadhost::MainWindow window;
  window.resize(1100, 780);
  window.show();
  cadhost::CommandLine::Instance().ClearTranscript();
  double zoomed = 0, back = 0, start = 0;
  bool hidden = false;
  // The command runs three times in the script and fills start, zoomed and back in that order; 0
  // marks a value not yet taken.
  acedRegCmds()->addHostCommand("NOTIERE", "NOTIERE", [&] {
    window.BeforeInput();
    const double scale = window.view()->scale();
    if (start == 0) start = scale;
    else if (zoomed == 0) zoomed = scale;
    else back = scale;
  });
  acedRegCmds()->addHostCommand("VERSTECKT", "VERSTECKT", [&] {
    window.BeforeInput();
    // A scene without layers counts as not hidden. Otherwise the loop takes the state of
    // POSITIONEN, and the flag stays true if the scene does not list that layer.
    hidden = !window.scene()->layers().empty();
    for (const auto& layer : window.scene()->layers()) {
      if (layer.name == "POSITIONEN") hidden = layer.off;
    }
  });
  {
    // The order of the script matters: VERSTECKT has to run between switching the layer off and
    // on, and NOTIERE before the drag, after it and after ZOOM Vorher. The empty answer after each
    // POSITIONEN ends -LAYER, and the six answers after PLOT change only the paper.
    const cadhost::WindowSession session(
        window, cadhost::ScriptedInput({"NOTIERE", "-LAYER", "Aus", "POSITIONEN", "", "VERSTECKT", "-LAYER", "Ein",
                                        "POSITIONEN", "", "@rdrag-at 20,60 120,120", "NOTIERE", "ZOOM", "Vorher",
                                        "NOTIERE", "PLOT", "", "A3", "", "", "", ""}));
    if (acDocManagerPtr()->curDocument() == nullptr) cadhost::OpenNewDrawing("Zeichnung1.dxf");
    ASSERT_TRUE(cadhost::OpenDrawingFile(drawing));
    EXPECT_TRUE(cadhost::RunCommandLoop()) << cadhost::CommandLine::Instance().Transcript();
  }
  EXPECT_TRUE(hidden);
  // The drag spans 100 by 60 in a window opened at 1100 by 780, so the view must grow by far more
  // than twice. It also fails if NOTIERE never ran, since 0 is not greater than 0.
  EXPECT_GT(zoomed, 2 * start);
  // The earlier view has to come back exactly, up to the last bits of a double; a view merely
  // close to it is not enough.
  EXPECT_DOUBLE_EQ(back, start);
  EXPECT_EQ(PageSize(folder.File("Welle.pdf")), "1191 x 842");
  const std::string text = CommandOutput("pdftotext '" + folder.File("Welle.pdf") + "' -");
  for (const char* wanted : {"Antriebswelle", "W-1040-00", "16"}) {
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << ":\n" << text;
  }
}

}  // namespace
