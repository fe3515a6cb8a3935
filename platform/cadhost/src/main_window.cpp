/*
 * Builds the main window and joins the drawing view, menus, layer bar and command line to one
 * input queue, input_. User actions become lines, picks or Escape events pushed there; menus and
 * tool bars go through RunMacro, typed text through TypeLine. BeforeInput brings the window up to
 * date with the current document: it redraws through ShowDrawing when the database or its change
 * count differs from shownDatabase_ and shownChanges_, then refreshes title, prompt and undo
 * entries. Without input_ such actions are dropped.
 */
#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QUndoStack>
#include <malloc.h>

#include "cad/ads.h"
#include "cad/db.h"
#include "cad/documents.h"
#include "cad/dxf/drawing.h"
#include "cad/editor.h"
#include "command_line_window.h"
#include "drawing_commands.h"
#include "drawing_view.h"
#include "host_commands.h"
#include "layer_commands.h"
#include "layer_toolbar.h"
#include "plot_commands.h"
#include "recent_files_menu.h"
#include "undo_history.h"
#include "window_input.h"

namespace cadhost {
namespace {

InputEvent LineEvent(const std::string& text) {
  InputEvent event;
  event.kind = InputEvent::Line;
  event.text = text;
  return event;
}

InputEvent EscapeEvent() {
  InputEvent event;
  event.kind = InputEvent::Escape;
  return event;
}

// The program's icon (share/cadhost.svg, drawn here too: Qt reads no SVG without its
// SVG module): a shaft with its centre line and a circle on a dark sheet.
QIcon AppIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x21, 0x28, 0x30));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0x5a, 0x6a, 0x7a), 1.5));
  painter.drawRect(QRectF(8, 8, 48, 48));
  painter.setPen(QPen(Qt::white, 2.2));
  const QPointF shaft[] = {{12, 36}, {20, 36}, {20, 30}, {40, 30}, {40, 33}, {52, 33},
                           {52, 39}, {40, 39}, {40, 42}, {20, 42}, {20, 36}};
  // The count must match the points of shaft; the outline ends at (20, 36), where the short stub
  // from (12, 36) met it.
  painter.drawPolyline(shaft, 11);
  painter.setPen(QPen(QColor(0xff, 0x40, 0x40), 1.2, Qt::DashDotLine));
  painter.drawLine(QPointF(9, 36), QPointF(55, 36));
  painter.setPen(QPen(QColor(0x40, 0xff, 0x40), 2));
  painter.drawEllipse(QPointF(44, 18), 7, 7);
  painter.setPen(QPen(QColor(0xff, 0xff, 0x40), 1.5));
  painter.drawRect(QRectF(34, 46, 20, 8));
  return QIcon(pixmap);
}

// A drawing opened by repairing it says so in the status bar until another one is shown.
void ShowRepairs(QStatusBar& status, const dxf::Drawing* source) {
  // A null source counts as no repairs, so the message of the drawing shown before is cleared.
  const size_t count = source ? source->repairCount() : 0;
  if (count == 0) {
    status.clearMessage();
    return;
  }
  status.showMessage(QStringLiteral("Zeichnung repariert: %1 Fehler behoben").arg(count));
}

// Nothing runs: the input waits at the command prompt.
bool AtCommandPrompt() {
  // The test compares the whole prompt text, trailing space included, so a change to the prompt's
  // wording has to be made here as well.
  return CommandLine::Instance().Prompt() == "Befehl: ";
}

}  // namespace

// The view, command line and label are created without a parent; the splitter and the status bar
// take ownership when they are added below.
MainWindow::MainWindow()
    : view_(new DrawingView),
      layerBar_(new LayerToolBar(this)),
      commandLine_(new CommandLineWindow),
      coordinates_(new QLabel),
      recent_(new RecentFilesMenu(this)) {
  // The view's scene is a few vectors of several MB each, made again after each command.
  // glibc raises its mmap threshold when the drawing reader frees its large buffers; the
  // scene's growing vectors would then come from the heap, where each doubling leaves the
  // storage it grew out of resident (some 10 MB for a drawing of 200,000 entities). A fixed
  // threshold keeps large blocks mapped on their own and returns them whole when freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  setObjectName(QStringLiteral("cadhostMainWindow"));
  setWindowIcon(AppIcon());
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(view_);
  splitter->addWidget(commandLine_);
  // Only the view has a stretch factor, so extra height goes to the drawing and the command line
  // keeps its size when the window grows.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setSizes({600, 140});
  setCentralWidget(splitter);
  // A permanent widget stays visible while showMessage displays temporary text such as the repair
  // notice.
  statusBar()->addPermanentWidget(coordinates_);
  coordinates_->setMinimumWidth(220);
  BuildFileMenu();
  BuildEditMenu();
  addToolBar(Qt::TopToolBarArea, layerBar_);
  layerBar_->runMacro = [this](const std::string& macro) { RunMacro(macro); };
  resize(1100, 780);
  setWindowTitle(TitleFor(QStringLiteral("Zeichnung1.dxf")));

  view_->onCursor = [this](ScenePoint at) {
    coordinates_->setText(QString::asprintf("%.4f, %.4f", at.x, at.y));
  };
  // A pick travels as one action event with the handles in upper-case hexadecimal: handles 255 and
  // 16 give "pick FF 10", and an empty selection gives just "pick".
  view_->onPick = [this](const std::vector<uint64_t>& handles) {
    if (!input_) return;
    std::string text = "pick";
    for (const uint64_t handle : handles) text += " " + QString::number(handle, 16).toUpper().toStdString();
    InputEvent event;
    event.kind = InputEvent::Action;
    event.text = text;
    input_->Push(event);
  };
  connect(view_, &DrawingView::contextMenuRequested, this, &MainWindow::ShowViewMenu);
  commandLine_->onEnter = [this](const QString& line) { TypeLine(line); };
  commandLine_->onEscape = [this] { Escape(); };
  // Typing anywhere in the drawing view goes to the command line, as in CAD programs.
  view_->installEventFilter(this);
  commandLine_->input()->setFocus();
}

MainWindow::~MainWindow() = default;

// Qt replaces "[*]" with the modified mark while setWindowModified(true) is in force and removes
// it otherwise. The title needs this placeholder for BeforeInput's flag to show.
QString MainWindow::TitleFor(const QString& fileName) const {
  return QFileInfo(fileName).fileName() + QStringLiteral("[*] - cadhost");
}

void MainWindow::BuildFileMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
  file->addAction(QStringLiteral("Ö&ffnen…"), QKeySequence::Open, this, &MainWindow::OpenFile);
  file->addMenu(recent_);
  file->addAction(QStringLiteral("&Speichern"), QKeySequence::Save, this,
                  [this] { RunMacro("^C^CSAVE"); });
  file->addAction(QStringLiteral("Speichern &unter…"), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
                  this, &MainWindow::SaveFileAs);
  file->addSeparator();
  file->addAction(QStringLiteral("&Drucken…"), QKeySequence::Print, this, &MainWindow::PrintDrawing);
  file->addSeparator();
  file->addAction(QStringLiteral("&Beenden"), QKeySequence::Quit, this, [this] { close(); });
  // MayClose has to come first: if the user chooses to save, it pushes SAVE, which then stands
  // ahead of OPEN in the input.
  recent_->onOpen = [this](const std::string& path) {
    if (MayClose()) RunMacro("^C^COPEN;" + path);
  };
}

// Undo and redo run as the commands U and REDO, so the command line shows what they did.
void MainWindow::BuildEditMenu() {
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
  undo_ = edit->addAction(QStringLiteral("&Rückgängig"), QKeySequence(QStringLiteral("Ctrl+Z")),
                          this, [this] { RunMacro("^C^C_U"); });
  redo_ = edit->addAction(QStringLiteral("&Wiederherstellen"),
                          QKeySequence(QStringLiteral("Ctrl+Y")), this,
                          [this] { RunMacro("^C^C_REDO"); });
  // Both stay disabled until ShowCommandLineState finds something on the undo stack.
  undo_->setEnabled(false);
  redo_->setEnabled(false);
}

void MainWindow::SetSettingsFolder(const std::string& folder) { recent_->SetSettingsFolder(folder); }

void MainWindow::NoteDrawingFile(const std::string& path) { recent_->Note(path); }

// A right click in place: repeat the last command, zoom to the drawing's extents, or
// cancel what runs.
void MainWindow::ShowViewMenu(QPoint at) {
  // Not modal: the host keeps waiting for input in its own loop meanwhile.
  auto* shown = new QMenu(this);
  // popup() returns at once, so the menu must outlive this method; it deletes itself when it
  // closes.
  shown->setAttribute(Qt::WA_DeleteOnClose);
  QMenu& menu = *shown;
  menu.setObjectName(QStringLiteral("viewMenu"));
  const bool atPrompt = AtCommandPrompt();
  const std::string last = LastCommand();
  QAction* repeat = menu.addAction(
      last.empty() ? QStringLiteral("Wiederholen")
                   : QStringLiteral("Wiederholen: %1").arg(QString::fromStdString(last)));
  repeat->setEnabled(atPrompt && !last.empty());
  // The name is captured by value because the action fires after this method has returned. It
  // needs no ^C, since the entry is enabled only at the command prompt.
  connect(repeat, &QAction::triggered, this, [this, last] { RunMacro(last); });
  menu.addAction(QStringLiteral("Zoom Grenzen"), this, [this] { RunMacro("^C^CZOOM;Grenzen"); });
  menu.addSeparator();
  QAction* cancel = menu.addAction(QStringLiteral("Abbrechen"), this, [this] { Escape(); });
  cancel->setEnabled(!atPrompt);
  // The hook runs before popup, so entries it adds are part of the menu when it appears.
  if (onViewMenu) onViewMenu(menu);
  menu.popup(at);
}

void MainWindow::AddMenus(const std::vector<PullDownMenu>& menus) {
  for (const PullDownMenu& menu : menus) {
    QMenu* added = menuBar()->addMenu(QString::fromStdString(menu.title));
    AddMenuItems(added, menu.items);
  }
}

// Walks the tree recursively. A separator is taken before children and children before a macro, so
// an item with children becomes a submenu and its own macro and disabled flag are not used.
void MainWindow::AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    const QString label = QString::fromStdString(item.label);
    if (!item.children.empty()) {
      AddMenuItems(menu->addMenu(label), item.children);
      continue;
    }
    QAction* action = menu->addAction(label);
    action->setEnabled(!item.disabled);
    const std::string macro = item.macro;
    connect(action, &QAction::triggered, this, [this, macro] { RunMacro(macro); });
  }
}

// Pushes at most one Escape however many ^C the macro holds, then its lines in order. The prompt
// is read now, before the pushed lines are handled. Each line is echoed here because it did not
// pass through the command line's own field.
void MainWindow::RunMacro(const std::string& macro) {
  if (!input_) return;
  const MacroSteps steps = ParseMacro(macro);
  // ^C cancels what runs; at "Befehl: " nothing runs, so there is nothing to cancel.
  if (steps.cancels > 0 && !AtCommandPrompt()) input_->Push(EscapeEvent());
  for (const std::string& line : steps.lines) {
    commandLine_->Echo(QString::fromStdString(line));
    input_->Push(LineEvent(line));
  }
}

// The text goes in as one line without ParseMacro, so a semicolon or ^C typed by the user is not
// split or read as a cancel.
void MainWindow::TypeLine(const QString& line) {
  if (!input_) return;
  commandLine_->Echo(line);
  input_->Push(LineEvent(line.toStdString()));
}

// Unlike the ^C of a macro, this is pushed even when the command prompt is showing.
void MainWindow::Escape() {
  if (input_) input_->Push(EscapeEvent());
}

void MainWindow::OpenFile() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Zeichnung öffnen"), QString(),
                                                    QStringLiteral("Zeichnungen (*.dxf)"));
  // The file is chosen before the question about unsaved changes, so a cancelled file dialog asks
  // nothing.
  if (!path.isEmpty() && MayClose()) RunMacro("^C^COPEN;" + path.toStdString());
}

void MainWindow::PrintDrawing() {
  const AcApDocument* document = acDocManagerPtr()->curDocument();
  const std::string macro = AskPlotMacro(this, document ? document->fileName() : std::string());
  // An empty macro means there is nothing to run, and no command is started.
  if (!macro.empty()) RunMacro(macro);
}

void MainWindow::SaveFileAs() {
  const AcApDocument* document = acDocManagerPtr()->curDocument();
  const QString current = document ? QString::fromUtf8(document->fileName()) : QString();
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Speichern unter"), current,
                                                    QStringLiteral("Zeichnungen (*.dxf)"));
  if (!path.isEmpty()) RunMacro("^C^CSAVEAS;" + path.toStdString());
}

// Returns false only when the user cancels. With no document or no unsaved changes it returns true
// without asking.
bool MainWindow::MayClose() {
  const AcApDocument* document = acDocManagerPtr()->curDocument();
  if (document == nullptr || !HasUnsavedChanges(document->database())) return true;
  const QString name = QFileInfo(QString::fromUtf8(document->fileName())).fileName();
  const auto answer = QMessageBox::question(
      this, QStringLiteral("cadhost"),
      QStringLiteral("Änderungen an %1 speichern?").arg(name),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  // This only queues the save; it has not run when the method returns. Callers therefore push
  // their own OPEN or QUIT afterwards, never ahead of it.
  if (answer == QMessageBox::Yes) RunMacro("^C^CSAVE");
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A journal run has nobody to answer a question, so it closes at once, as does a window without
  // input. A close event after QUIT was queued also lands here and closes the input instead of
  // asking again.
  if (closing_ || !input_ || input_->IsJournal()) {
    if (input_) input_->Close();
    event->accept();
    return;
  }
  if (!MayClose()) {
    event->ignore();
    return;
  }
  // Set before QUIT is pushed, so that a further close event takes the branch above and does not
  // queue a second QUIT.
  closing_ = true;
  RunMacro("^C^CQUIT");
  event->accept();
}

// Handles only key presses of the view. Keys without text, such as the arrows, fall through to the
// normal handling and still reach the view.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tested before the text check below, because Escape can carry a control character as its text
    // and would otherwise be forwarded as typing.
    if (key->key() == Qt::Key_Escape) {
      Escape();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || !key->text().isEmpty()) {
      QLineEdit* input = commandLine_->input();
      input->setFocus();
      // Focus moves first, so later keys go straight to the input field; this first key is sent as
      // a copy, since the original event was addressed to the view.
      QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), key->text());
      QApplication::sendEvent(input, &forwarded);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Once for each drawing shown: the scene draws blocks that expand beyond its budget as
// boxes, which the user is told.
void MainWindow::SayWhatIsAbridged(const DrawingScene& scene) {
  // At most one notice is printed: boxed block references take precedence over entities left out
  // for the budget.
  if (scene.boxedInserts() > 0) {
    acutPrintf("\nDie Blöcke der Zeichnung ergeben mehr, als die Ansicht zeigen kann: "
               "%zu Blockreferenzen sind nur als Umriss ihres Blocks gezeigt.",
               scene.boxedInserts());
  } else if (scene.entitiesBeyondBudget() > 0) {
    acutPrintf("\nDie Blöcke der Zeichnung ergeben mehr, als die Ansicht zeigen kann: "
               "ein Teil ihres Inhalts ist nicht gezeigt.");
  }
}

// Comparing the change count avoids building the scene again for input that altered nothing. Title
// and modified mark are refreshed regardless, as they do not depend on that comparison.
void MainWindow::BeforeInput() {
  const AcApDocument* document = acDocManagerPtr()->curDocument();
  const AcDbDatabase* database = document ? document->database() : nullptr;
  if (database != shownDatabase_ || (database && database->changeCount() != shownChanges_)) {
    ShowDrawing(database);
  }
  if (document) setWindowTitle(TitleFor(QString::fromUtf8(document->fileName())));
  setWindowModified(document && HasUnsavedChanges(database));
  ShowCommandLineState();
}

void MainWindow::ShowCommandLineState() {
  const bool atPrompt = AtCommandPrompt();
  if (atPrompt) {
    QStringList names;
    for (const std::string& name : TypableCommandNames()) names << QString::fromStdString(name);
    commandLine_->SetCommandNames(names);
  }
  // While a command is asking for something, the answer is not a command name, so completion is
  // switched off.
  commandLine_->SetCompleting(atPrompt);
  commandLine_->ShowPrompt(CommandLine::Instance().Prompt());
  if (const QUndoStack* stack = UndoStackOfHost()) {
    undo_->setEnabled(stack->canUndo());
    redo_->setEnabled(stack->canRedo());
    undo_->setText(stack->canUndo() ? QStringLiteral("&Rückgängig: %1").arg(stack->undoText())
                                    : QStringLiteral("&Rückgängig"));
    redo_->setText(stack->canRedo() ? QStringLiteral("&Wiederherstellen: %1").arg(stack->redoText())
                                    : QStringLiteral("&Wiederherstellen"));
  }
}

void MainWindow::ShowDrawing(const AcDbDatabase* database) {
  std::vector<std::pair<std::string, bool>> switches;
  // The cheap path: if the same drawing is still shown and TakeLayerSwitches can supply the
  // changes since shownChanges_, the existing scene is adjusted instead of built again. The order
  // of the tests matters, because shownChanges_ means something only for shownDatabase_, and
  // scene_ is dereferenced below.
  if (database && database == shownDatabase_ && scene_ &&
      TakeLayerSwitches(*database, shownChanges_, switches)) {
    for (const auto& [name, off] : switches) scene_->SetLayerOff(name, off);
    view_->SetScene(scene_, false);
  } else {
    // True only for a different drawing. An edit of the same one rebuilds the scene but keeps the
    // user's zoom and does not repeat the notices. It must be worked out before shownDatabase_ is
    // overwritten below.
    const bool fit = database != shownDatabase_;
    // Build takes a non-const database, while this method receives a const pointer; a null one
    // gives an empty scene pointer.
    auto* writable = const_cast<AcDbDatabase*>(database);
    scene_ = writable ? std::make_shared<DrawingScene>(DrawingScene::Build(*writable, DrawingSourceOf(database)))
                      : nullptr;
    if (fit && scene_) SayWhatIsAbridged(*scene_);
    if (fit) ShowRepairs(*statusBar(), DrawingSourceOf(database));
    view_->SetScene(scene_, fit);
  }
  // Recorded only after the scene is done, because the code above still needs the previous
  // database and count. BeforeInput compares against these values next time.
  shownDatabase_ = database;
  shownChanges_ = database ? database->changeCount() : 0;
  layerBar_->ShowLayers(database);
}

}  // namespace cadhost
