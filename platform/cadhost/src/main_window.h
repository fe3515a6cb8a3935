#pragma once
// The host's main window: the drawing view in the middle, the command line window below
// it, a status bar with the cursor's drawing coordinates, the drawing's name in the title
// (marked while it has unsaved changes), and the menu bar: "Datei" with the host's file
// commands and the recent drawings, "Bearbeiten" with undo (Strg+Z) and redo (Strg+Y), then
// the pull-down menus of the menu files loaded with MENULOAD. A right click in the view
// opens its context menu (Wiederholen, Zoom Grenzen, Abbrechen).

#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu_file.h"

class QAction;
class QLabel;
class QMenu;
class AcDbDatabase;

namespace cadhost {

class CommandLineWindow;
class DrawingScene;
class RecentFilesMenu;
class DrawingView;
class LayerToolBar;
class WindowInput;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();
  ~MainWindow() override;

  DrawingView* view() const { return view_; }
  LayerToolBar* layerToolBar() const { return layerBar_; }
  // The scene the view shows (kept while layers are only switched on or off).
  std::shared_ptr<const DrawingScene> scene() const { return scene_; }
  CommandLineWindow* commandLine() const { return commandLine_; }
  // The input the window feeds; set by the host before the command loop runs.
  void SetInput(WindowInput* input) { input_ = input; }

  // Called before the host waits for input: draws the drawing again when it changed and
  // brings the title up to date.
  void BeforeInput();
  // Adds pull-down menus to the menu bar; their items run their macros.
  void AddMenus(const std::vector<PullDownMenu>& menus);
  // Runs a menu macro as typed on the command line.
  void RunMacro(const std::string& macro);
  // Types a line on the command line (shown after the prompt, then sent).
  void TypeLine(const QString& line);

  // The title for the current drawing, "Welle.dxf[*] - cadhost".
  QString TitleFor(const QString& fileName) const;

  // Where "Zuletzt geöffnet" keeps its list (the host's settings folder); none: no list.
  void SetSettingsFolder(const std::string& folder);
  // A drawing was opened or saved: first in the recent files.
  void NoteDrawingFile(const std::string& path);
  // The view's context menu at a right click (global position); it closes itself.
  void ShowViewMenu(QPoint at);
  // Called with the context menu before it shows (tests choose from it); may be empty.
  std::function<void(QMenu& menu)> onViewMenu;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFileMenu();
  void BuildEditMenu();
  // The command line's prompt, completion and the undo items, as the host waits.
  void ShowCommandLineState();
  void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items);
  void SayWhatIsAbridged(const DrawingScene& scene);
  void Escape();
  void OpenFile();
  void SaveFileAs();
  void PrintDrawing();
  // True when the drawing may be closed (saved first if the user wants).
  bool MayClose();

  // Shows the drawing's changes: layers only switched on or off are shown in the scene
  // the view has; any other change builds a new one.
  void ShowDrawing(const AcDbDatabase* database);

  DrawingView* view_;
  std::shared_ptr<DrawingScene> scene_;  // the scene the view shows
  LayerToolBar* layerBar_;
  CommandLineWindow* commandLine_;
  QLabel* coordinates_;
  RecentFilesMenu* recent_;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  WindowInput* input_ = nullptr;
  const AcDbDatabase* shownDatabase_ = nullptr;
  uint64_t shownChanges_ = 0;
  bool closing_ = false;
};

}  // namespace cadhost
