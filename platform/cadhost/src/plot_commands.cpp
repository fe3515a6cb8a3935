/*
 * Writes the current drawing to a PDF or PNG file, by commands that ask for their settings on the
 * command line or by a dialog that answers those same questions. The dialog does not plot: it
 * returns a macro whose lines are the answers in the order the plot command asks for them, so the
 * two must be changed together. Both commands work with a window, using the scene its view shows,
 * and without one, building a scene from the database. Nothing is written until all questions are
 * answered, so a cancel at any prompt leaves the files as they were.
 */
#include "plot_commands.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/db.h"
#include "cad/documents.h"
#include "drawing_commands.h"
#include "drawing_scene.h"
#include "drawing_view.h"
#include "os/replacing_file.h"
#include "plot_writer.h"
#include "zoom_commands.h"

namespace cadhost {
namespace {

// Tells the user itself when there is no drawing, so callers just return on null.
AcDbDatabase* CurrentDatabase() {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (database == nullptr) acutPrintf("\nKeine Zeichnung offen.");
  return database;
}

std::string CurrentDrawingPath() {
  const AcApDocument* document = acDocManagerPtr()->curDocument();
  return document ? document->fileName() : std::string();
}

// The scene of the drawing as it is now: the view's, or one built for the plot (headless).
std::shared_ptr<const DrawingScene> CurrentScene(AcDbDatabase& database) {
  if (DrawingView* view = CommandView()) {
    // The view is brought up to date first, or the plot could show the drawing as it was before
    // the last changes.
    RefreshCommandView();
    // Built from an empty shared_ptr, this pointer owns nothing: it refers to the view's scene and
    // is good only while the view keeps that scene. Callers should use it at once and not store
    // it.
    return std::shared_ptr<const DrawingScene>(std::shared_ptr<const DrawingScene>{},
                                               &view->scene());
  }
  return std::make_shared<DrawingScene>(DrawingScene::Build(database, DrawingSourceOf(&database)));
}

// A keyword answer with a default; false when cancelled.
bool AskKeyword(const char* keywords, const char* prompt, const std::string& fallback,
                std::string& chosen) {
  // acedInitGet holds for the next input call only, so it is repeated for each question. The words
  // after "_" are the global names, which acedGetKword returns whichever form was typed.
  acedInitGet(0, keywords);
  char answer[64] = {};
  const int status = acedGetKword(prompt, answer, sizeof answer);
  // Enter alone. `fallback` has to be a global name too, as callers compare `chosen` with those.
  if (status == RTNONE) {
    chosen = fallback;
    return true;
  }
  if (status != RTNORM) return false;
  chosen = answer;
  return true;
}

bool AskFile(const std::string& prompt, const std::string& fallback, std::string& path) {
  char answer[4096] = {};
  // The 1 lets the answer contain spaces, which paths may have; only Enter ends it.
  if (acedGetString(1, prompt.c_str(), answer, sizeof answer) != RTNORM) return false;
  path = answer[0] == '\0' ? fallback : std::string(answer);
  return true;
}

// Four significant digits, with the larger number beside the 1: 2 gives "2:1", 0.1 gives "1:10"
// and 0.0375 gives "1:26.67".
std::string ScaleText(double mmPerUnit) {
  char text[64];
  if (mmPerUnit >= 1) {
    std::snprintf(text, sizeof text, "%.4g:1", mmPerUnit);
  } else {
    std::snprintf(text, sizeof text, "1:%.4g", 1 / mmPerUnit);
  }
  return text;
}

// `chosen` is reused by every keyword question, so each answer must be moved into `settings`
// before the next one is asked.
void Plot() {
  AcDbDatabase* database = CurrentDatabase();
  if (database == nullptr) return;
  PlotSettings settings;
  std::string chosen;
  if (!AskKeyword("Grenzen Fenster _ Extents Window",
                  "\nBereich [Grenzen/Fenster] <Grenzen>: ", "Extents", chosen)) {
    return;
  }
  // With Extents no window is asked for and settings.area keeps its initial value.
  if (chosen == "Window" &&
      !AskWindow("\nFenster angeben (X1,Y1 X2,Y2) oder in der Zeichnung aufziehen: ",
                 settings.area)) {
    return;
  }
  if (!AskKeyword("A4 A3 A2 A1 A0 _ A4 A3 A2 A1 A0", "\nPapierformat [A4/A3/A2/A1/A0] <A4>: ", "A4",
                  chosen))
    return;
  // The keyword list admits only these five names, so the result needs no check.
  PaperOfName(chosen, settings.paper);
  if (!AskKeyword("Hochformat Querformat _ Portrait Landscape",
                  "\nAusrichtung [Hochformat/Querformat] <Querformat>: ", "Landscape", chosen)) {
    return;
  }
  settings.landscape = chosen == "Landscape";
  // Only the scale is free text, so it is checked here and asked again until it can be parsed; a
  // cancel still ends the command.
  for (;;) {
    char answer[128] = {};
    if (acedGetString(0, "\nMaßstab (Einpassen oder 1:N) <Einpassen>: ", answer, sizeof answer) !=
        RTNORM)
      return;
    if (ParsePlotScale(answer, settings.fit, settings.scale)) break;
    acutPrintf("\n\"%s\" ist kein Maßstab: Einpassen, 1:N oder N:1.", answer);
  }
  if (!AskKeyword("Schwarz Farbig _ Monochrome Color",
                  "\nFarben [Schwarz/Farbig] <Schwarz>: ", "Monochrome", chosen)) {
    return;
  }
  settings.colors = chosen == "Color";
  const std::string fallback = BesideDrawing(CurrentDrawingPath(), ".pdf");
  std::string path;
  if (!AskFile("\nPDF-Datei <" + fallback + ">: ", fallback, path)) return;
  // Fetched after the last question, because the pointer may be borrowed from the view, whose
  // scene can be replaced while the host waits for input.
  const std::shared_ptr<const DrawingScene> scene = CurrentScene(*database);
  std::string error;
  // Receives the scale of the finished plot, so that the message can name a real one even when the
  // user chose Einpassen.
  double used = 0;
  if (!WritePlotPdf(*scene, settings, path, error, &used)) {
    acutPrintf("\nPlot nicht geschrieben: %s", error.c_str());
    return;
  }
  acutPrintf("\nZeichnung geplottet: %s (%s %s, %s).", path.c_str(),
             NameOfPaper(settings.paper).c_str(), settings.landscape ? "quer" : "hoch",
             ScaleText(used).c_str());
}

// The view's picture, or without a window one of the drawing's extents at 1600 x 1000.
void PngOut() {
  AcDbDatabase* database = CurrentDatabase();
  if (database == nullptr) return;
  const std::string fallback = BesideDrawing(CurrentDrawingPath(), ".png");
  std::string path;
  if (!AskFile("\nPNG-Datei <" + fallback + ">: ", fallback, path)) return;
  QImage image;
  if (DrawingView* view = CommandView()) {
    RefreshCommandView();
    image = QImage(view->size(), QImage::Format_RGB32);
    view->Render(image);
  } else {
    DrawingView offscreen;
    // Sized before the image is made, since the image takes its size from the widget.
    offscreen.resize(1600, 1000);
    offscreen.SetScene(
        std::make_shared<DrawingScene>(DrawingScene::Build(*database, DrawingSourceOf(database))),
        true);
    image = QImage(offscreen.size(), QImage::Format_RGB32);
    offscreen.Render(image);
  }
  // The PNG is encoded in memory first, so the target file is touched only once all its bytes are
  // there.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  os::ReplacingFile out(path, os::ReplacingFile::Mode::New);
  // Commit is reached only when Write succeeded; a failure of either is reported from out.error().
  if (!out.Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) ||
      !out.Commit()) {
    acutPrintf("\nPNG nicht geschrieben: die Datei %s kann nicht geschrieben werden: %s.",
               path.c_str(), std::strerror(out.error()));
    return;
  }
  acutPrintf("\nAnsicht gespeichert: %s (%d x %d).", path.c_str(), image.width(), image.height());
}

}  // namespace

// "/a/Welle.v2.dxf" with ".pdf" gives "/a/Welle.v2.pdf", as only the last extension is replaced. A
// drawing without a path gets a bare file name, which is relative to the working directory.
std::string BesideDrawing(const std::string& drawingPath, const std::string& extension) {
  if (drawingPath.empty()) return "Zeichnung1" + extension;
  return std::filesystem::path(drawingPath).replace_extension(extension).string();
}

// Returns an empty string when the dialog is cancelled. The first entry of each list is the
// default, and these match the defaults of Plot. The order of the entries matters, as area and
// orientation are read by index below.
std::string AskPlotMacro(QWidget* parent, const std::string& drawingPath) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Drucken"));
  auto* area = new QComboBox;
  area->addItems({QStringLiteral("Grenzen"), QStringLiteral("Fenster")});
  auto* paper = new QComboBox;
  paper->addItems({QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A2"),
                   QStringLiteral("A1"), QStringLiteral("A0")});
  auto* orientation = new QComboBox;
  orientation->addItems({QStringLiteral("Querformat"), QStringLiteral("Hochformat")});
  auto* scale = new QComboBox;
  scale->setEditable(true);
  scale->addItems({QStringLiteral("Einpassen"), QStringLiteral("1:1"), QStringLiteral("1:2"),
                   QStringLiteral("1:5"), QStringLiteral("1:10"), QStringLiteral("2:1")});
  auto* colors = new QCheckBox(QStringLiteral("In den Farben der Zeichnung (sonst schwarz)"));
  auto* file = new QLineEdit(QString::fromStdString(BesideDrawing(drawingPath, ".pdf")));
  auto* browse = new QPushButton(QStringLiteral("…"));
  // Capturing by reference is fine here, since the button can be clicked only while exec() below
  // is running.
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    const QString chosen = QFileDialog::getSaveFileName(
        &dialog, QStringLiteral("PDF-Datei"), file->text(), QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!chosen.isEmpty()) file->setText(chosen);
  });
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file, 1);
  fileRow->addWidget(browse);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Bereich:"), area);
  form->addRow(QStringLiteral("&Papierformat:"), paper);
  form->addRow(QStringLiteral("&Ausrichtung:"), orientation);
  form->addRow(QStringLiteral("&Maßstab:"), scale);
  form->addRow(QString(), colors);
  form->addRow(QStringLiteral("PDF-&Datei:"), fileRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Plotten"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Installing the layout on the dialog makes the dialog the parent of the widgets created above,
  // so they are deleted with it.
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return "";
  bool fit = true;
  double ignored = 1;
  const std::string scaleText = scale->currentText().toStdString();
  // With the defaults and a drawing Welle.dxf this gives
  // "^C^C_PLOT;_Extents;A4;_Landscape;Einpassen;_Monochrome;Welle.pdf". An unusable scale becomes
  // Einpassen, because Plot would ask for the scale again and take the answers after it as scales.
  // The path needs no ';', as the end of a macro ends its last line.
  return std::string("^C^C_PLOT;") + (area->currentIndex() == 1 ? "_Window;" : "_Extents;") +
         paper->currentText().toStdString() + ";" +
         (orientation->currentIndex() == 1 ? "_Portrait;" : "_Landscape;") +
         (ParsePlotScale(scaleText, fit, ignored) ? scaleText : std::string("Einpassen")) + ";" +
         (colors->isChecked() ? "_Color;" : "_Monochrome;") + file->text().toStdString();
}

// The first PLOT is the global name, which the macro of AskPlotMacro calls as "_PLOT".
void RegisterPlotCommands() {
  AcEdCommandStack* stack = acedRegCmds();
  stack->addHostCommand("PLOT", "PLOT", Plot);
  stack->addHostCommand("PNGOUT", "PNGOUT", PngOut);
}

}  // namespace cadhost
