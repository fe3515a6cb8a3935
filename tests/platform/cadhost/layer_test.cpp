// Layers in the host: the layer dialog's changes saved in the drawing and read back by
// ezdxf, the filter, -LAYER and CLAYER on the command line, and the main window showing a
// layer switched off without building its scene again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <fstream>

#include "cad/commands.h"
#include "cad/db.h"
#include "cad/documents.h"
#include "cad/editor.h"
#include "cadhost_test_support.h"
#include "drawing_commands.h"
#include "drawing_view.h"
#include "host_commands.h"
#include "layer_commands.h"
#include "layer_dialog.h"
#include "layer_toolbar.h"
#include "main_window.h"
#include "shell_run.h"
#include "temp_folder.h"
#include "ui/wnd.h"
#include "window_replay.h"
#include "window_session.h"

namespace {

using cadhost::LayerDialog;
using hosttest::TestDxf;
using testsupport::CommandOutput;

// gtest takes ownership of the environment and runs its SetUp before the first test. Registering
// it from a namespace-scope initialiser gets that done before the tests are started.
const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new hosttest::QtEnvironment);

// "NAME COLOUR on|off frozen|thawed locked|unlocked" per layer, then "CLAYER NAME", as
// ezdxf reads the file.
std::string EzdxfLayers(const std::string& path) {
  // ezdxf's color property gives the absolute value, so a layer switched off, which DXF marks by a
  // negative colour, still prints its plain number. A header without $CLAYER prints 0.
  const std::string script =
      "import ezdxf, sys\n"
      "d = ezdxf.readfile(sys.argv[1])\n"
      "for l in d.layers:\n"
      "    print(l.dxf.name, l.color, 'on' if l.is_on() else 'off', 'frozen' if l.is_frozen() else 'thawed',\n"
      "          'locked' if l.is_locked() else 'unlocked')\n"
      "print('CLAYER', d.header.get('$CLAYER', '0'))\n";
  TempFolder scripts;
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
  // closed before python opens it.
  std::ofstream(scripts.File("layers.py")) << script;
  return CommandOutput("/usr/bin/python3 " + scripts.File("layers.py") + " " + path);
}

// Finds a child widget by its type and the id held in a dynamic property. A widget without that
// property reads as 0, so an id of 0 would match it.
template <typename T>
T* Control(const QWidget& dialog, int id) {
  for (T* widget : dialog.findChildren<T*>()) {
    if (widget->property(ui::kControlIdProperty).toInt() == id) return widget;
  }
  // Recorded without ending the test: gtest's fatal FAIL() cannot be used in a function that
  // returns a value.
  ADD_FAILURE() << "no control " << id;
  return nullptr;
}

// The events go to the viewport because an item view takes its mouse input there, and visualRect
// is in viewport coordinates. The table must be laid out first, or the rectangle says nothing
// about where the cell is. The release names the left button as its cause but passes NoButton as
// the state, since no button is down any more.
void ClickCell(QTableWidget& table, int row, int column) {
  const QPoint at = table.visualRect(table.model()->index(row, column)).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, table.viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(table.viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, table.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(table.viewport(), &release);
}

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dxf.Layer("ACHSEN", 1);
    dxf.Layer("Bemaßung", 3);
    dxf.Layer("POSITIONEN", 2);
    dxf.Line(0, 0, 100, 0, "ACHSEN");
    dxf.Line(0, 10, 100, 10, "POSITIONEN");
    drawing = dxf.Read();
  }

  AcDbDatabase& db() { return *drawing->database(); }

  // The member shares its name with the namespace dxf. A name before :: is looked up only among
  // namespaces and types, so dxf::Drawing and dxf::SaveDrawing still compile in the fixture and
  // its tests.
  TestDxf dxf;
  std::unique_ptr<dxf::Drawing> drawing;
  TempFolder folder;
};

TEST_F(LayerTest, TheDialogsChangesAreDrawingChangesThatEzdxfReadsBack) {
  int changes = 0;
  // The callback holds a reference to the counter, which is declared first so that it outlives the
  // dialog.
  LayerDialog dialog(db(), [&changes] { ++changes; });
  // ClickCell aims at cell rectangles, so the dialog needs a size and has to be shown before the
  // clicks.
  dialog.resize(720, 480);
  dialog.show();
  const uint64_t before = db().changeCount();

  // In the table: POSITIONEN off by its check box, Bemaßung frozen.
  const std::vector<std::string> names = dialog.ListedNames();
  // The fixed row numbers of the clicks below rest on this order: row 2 is Bemaßung and row 3 is
  // POSITIONEN.
  ASSERT_EQ(names, (std::vector<std::string>{"0", "ACHSEN", "Bemaßung", "POSITIONEN"}));
  ClickCell(*dialog.table(), 3, 1);
  ClickCell(*dialog.table(), 2, 2);
  // Below it, for the layer chosen in the list: ACHSEN locked, coloured 30 and current.
  auto* layer = Control<QComboBox>(dialog, LayerDialog::kLayerId);
  layer->setCurrentIndex(layer->findText("ACHSEN"));
  // Qt emits activated only when a user chooses an entry, not for setCurrentIndex, so the test
  // sends it itself.
  emit layer->activated(layer->currentIndex());
  Control<QCheckBox>(dialog, LayerDialog::kLockedId)->click();
  dialog.Apply(cadhost::LayerChange::Color, 30);  // what the colour picker's OK does
  Control<QPushButton>(dialog, LayerDialog::kCurrentId)->click();
  // The current layer cannot be frozen: refused, nothing changes.
  auto* frozen = Control<QCheckBox>(dialog, LayerDialog::kFrozenId);
  frozen->click();
  EXPECT_FALSE(frozen->isChecked());

  // Off, frozen, locked, colour and current make five changes. More calls are accepted, fewer are
  // not.
  EXPECT_GE(changes, 5);
  EXPECT_GT(db().changeCount(), before);  // the title's '*'
  const std::string path = folder.File("layers.dxf");
  std::string error;
  ASSERT_TRUE(dxf::SaveDrawing(*drawing, path, false, error)) << error;
  EXPECT_EQ(EzdxfLayers(path),
            "0 7 on thawed unlocked\n"
            "ACHSEN 30 on thawed locked\n"
            "Bemaßung 3 on frozen unlocked\n"
            "POSITIONEN 2 off thawed unlocked\n"
            "Defpoints 7 on thawed unlocked\n"  // ezdxf adds it
            "CLAYER ACHSEN\n");

  // Read again, the dialog shows the same states.
  dxf::ReadResult again = dxf::ReadDrawingFile(path);
  ASSERT_TRUE(again.drawing) << again.reason;
  const auto layers = cadhost::ReadLayers(*again.drawing->database());
  // Four, not five: Defpoints exists only in ezdxf's own copy and was never written to the file.
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_TRUE(layers[3].off);
  EXPECT_EQ(layers[3].color, 2);
  EXPECT_TRUE(layers[2].frozen);
  EXPECT_TRUE(layers[1].locked);
  EXPECT_EQ(again.drawing->database()->clayer(), "ACHSEN");
}

TEST_F(LayerTest, TheFilterListsTheLayersItMatches) {
  LayerDialog dialog(db(), nullptr);
  struct Case {
    const char* filter;
    std::vector<std::string> listed;
  };
  // Text without wildcards finds a name by its beginning, whatever the case, while a pattern has
  // to cover the whole name: "?" lists only "0". ß is not equal to SS, and "?" stands for it as
  // one character although it takes two bytes in UTF-8.
  for (const Case& c : std::vector<Case>{{"", {"0", "ACHSEN", "Bemaßung", "POSITIONEN"}},
                                         {"pos", {"POSITIONEN"}},
                                         {"BEMASS", {}},
                                         {"bemaß", {"Bemaßung"}},
                                         {"*EN", {"ACHSEN", "POSITIONEN"}},
                                         {"?", {"0"}},
                                         {"Bema?ung", {"Bemaßung"}},
                                         {"A*S?N", {"ACHSEN"}}}) {
    dialog.filter()->setText(QString::fromStdString(c.filter));
    EXPECT_EQ(dialog.ListedNames(), c.listed) << c.filter;
  }
  // With nothing listed, nothing can be changed.
  dialog.filter()->setText("KEINER");
  EXPECT_FALSE(Control<QCheckBox>(dialog, LayerDialog::kOnId)->isEnabled());
}

TEST_F(LayerTest, ChangesOfUnknownLayersAndBadColoursAreRefused) {
  std::string error;
  EXPECT_FALSE(cadhost::ChangeLayer(db(), "GIBTSNICHT", cadhost::LayerChange::Off, 0, error));
  EXPECT_EQ(error, "Kein Layer \"GIBTSNICHT\" in der Zeichnung.");
  EXPECT_FALSE(cadhost::ChangeLayer(db(), "ACHSEN", cadhost::LayerChange::Color, 256, error));
  EXPECT_FALSE(cadhost::SetCurrentLayer(db(), "GIBTSNICHT", error));
  // The lower-case name finds ACHSEN, and freezing it sets up the refusal on the next line.
  ASSERT_TRUE(cadhost::ChangeLayer(db(), "achsen", cadhost::LayerChange::Freeze, 0, error));
  EXPECT_FALSE(cadhost::SetCurrentLayer(db(), "ACHSEN", error));
  EXPECT_EQ(error, "Der gefrorene Layer \"ACHSEN\" kann nicht aktuell werden.");
  EXPECT_EQ(db().clayer(), "0");
  // Refused changes, too, must close each object they opened.
  EXPECT_EQ(db().openObjectCount(), 0);
}

TEST(LayerScene, ALayerSwitchedOffHidesItsItemsAndLeavesTheExtents) {
  TestDxf dxf;
  dxf.Layer("WEIT", 1);
  dxf.Line(0, 0, 10, 10);
  const std::string far = dxf.Line(500, 500, 600, 600, "WEIT");
  const auto drawing = dxf.Read();
  cadhost::DrawingScene scene = hosttest::SceneOf(*drawing);
  EXPECT_EQ(scene.extents().maxX, 600);
  ASSERT_TRUE(scene.SetLayerOff("weit", true));
  // Only the line ending at 10, 10 still counts; the one on WEIT had stretched the extents to 600.
  EXPECT_EQ(scene.extents().maxX, 10);
  EXPECT_TRUE(scene.ItemsIn({400, 400, 700, 700}).empty());
  // The point lies exactly on the hidden line, so only the layer's state can make the search miss.
  EXPECT_FALSE(scene.EntityAt({550, 550}, 1));
  EXPECT_TRUE(scene.EntitiesIn({400, 400, 700, 700}, false).empty());
  ASSERT_TRUE(scene.SetLayerOff("WEIT", false));
  EXPECT_EQ(scene.extents().maxX, 600);
  EXPECT_EQ(scene.ItemsIn({400, 400, 700, 700}).size(), 1u);
  EXPECT_FALSE(scene.SetLayerOff("KEINER", true));
}

// The main window: layers switched by the tool bar's menu and -LAYER show in the scene it
// has; the list sets the current layer through CLAYER.
class LayerWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cadhost::RegisterHostCommands(); }

  void SetUp() override {
    dxf.Layer("ACHSEN", 1);
    dxf.Layer("POSITIONEN", 2);
    dxf.Line(0, 0, 100, 0, "ACHSEN");
    dxf.Line(0, 50, 100, 50, "POSITIONEN");
    path = folder.File("fenster.dxf");
    // Written to disk because the replay opens the drawing by its path.
    std::ofstream(path, std::ios::binary) << dxf.Text();
    hosttest::ShowAtTestSize(window);
  }

  bool Replay(std::vector<std::string> lines) {
    return hosttest::ReplayWithDrawing(window, path, std::move(lines));
  }

  TestDxf dxf;
  TempFolder folder;
  std::string path;
  // Declared last and therefore destroyed first, while the folder and path it was working with
  // still exist.
  cadhost::MainWindow window;
};

// Holding the scenes by shared_ptr keeps each one alive, so a new scene cannot reuse an old one's
// address and equal pointers do mean the same scene. The list is static and outlives a test, hence
// the clear() before the replay.
std::vector<std::shared_ptr<const cadhost::DrawingScene>>& Scenes() {
  static std::vector<std::shared_ptr<const cadhost::DrawingScene>> scenes;
  return scenes;
}

TEST_F(LayerWindowTest, SwitchesShowInTheSceneTheViewHasAndTheListSetsTheCurrentLayer) {
  // The command captures the fixture, so it may run only during this test.
  acedRegCmds()->addHostCommand("SZENE", "SZENE", [this] {
    window.BeforeInput();
    Scenes().push_back(window.scene());
  });
  // The tool bar's menu and list act as a click would, while the command line waits.
  acedRegCmds()->addHostCommand("LEISTE", "LEISTE", [this] {
    cadhost::LayerToolBar& bar = *window.layerToolBar();
    for (QAction* action : bar.switchMenu()->actions()) {
      if (action->text() == "POSITIONEN") action->trigger();  // off
    }
    bar.combo()->setCurrentIndex(bar.combo()->findText("ACHSEN"));
    emit bar.combo()->activated(bar.combo()->currentIndex());
  });
  Scenes().clear();
  // An empty line ends -LAYER. SZENE records four scenes: at the start, after LEISTE switched
  // POSITIONEN off, after Ein, and after the new colour.
  ASSERT_TRUE(Replay({"SZENE", "LEISTE", "SZENE", "-LAYER", "Ein", "POSITIONEN", "", "SZENE",
                      "-LAYER", "Farbe", "5", "POS*", "", "SZENE", "-LAYER", "?", ""}))
      << cadhost::CommandLine::Instance().Transcript();
  ASSERT_EQ(Scenes().size(), 4u);
  EXPECT_EQ(Scenes()[1], Scenes()[0]) << "switched off: the same scene";
  EXPECT_EQ(Scenes()[2], Scenes()[0]) << "switched on again: the same scene";
  EXPECT_NE(Scenes()[3], Scenes()[0]) << "a colour: a new scene";
  const std::string out = cadhost::CommandLine::Instance().Transcript();
  // Choosing from the list has to appear as a typed command, with the old value in the prompt.
  EXPECT_NE(out.find("Befehl: _CLAYER\nNeuer Wert für CLAYER <\"0\">: ACHSEN"), std::string::npos) << out;
  EXPECT_NE(out.find("POSITIONEN                           5  ein"), std::string::npos) << out;
  EXPECT_NE(out.find("ACHSEN                               1  ein  nein      nein  (aktuell)"), std::string::npos)
      << out;
  EXPECT_TRUE(cadhost::HasUnsavedChanges(acDocManagerPtr()->curDocument()->database()));
}

// Each layer command is one step back: U brings the layer and the current layer back, and
// the view shows it.
TEST_F(LayerWindowTest, UndoTakesBackSwitchesColoursAndTheCurrentLayer) {
  acedRegCmds()->addHostCommand("ZUSTAND", "ZUSTAND", [] {
    const AcDbDatabase& db = *acDocManagerPtr()->curDocument()->database();
    std::string text = "\nZustand " + db.clayer();
    for (const auto& layer : cadhost::ReadLayers(db)) {
      text += " " + layer.name + ":" + std::to_string(layer.color) + (layer.off ? "-aus" : "");
    }
    // The text goes through "%s" so that a percent sign in a layer name is not taken as a format.
    acutPrintf("%s", text.c_str());
  });
  // Off and colour are given within one -LAYER and so form one step. The first U takes back
  // CLAYER, the second both layer changes, and REDO repeats only the second, leaving the current
  // layer at 0.
  ASSERT_TRUE(Replay({"-LAYER", "Aus", "POSITIONEN", "Farbe", "4", "ACHSEN", "", "CLAYER", "ACHSEN", "ZUSTAND",
                      "U", "ZUSTAND", "U", "ZUSTAND", "REDO", "ZUSTAND"}))
      << cadhost::CommandLine::Instance().Transcript();
  const std::string out = cadhost::CommandLine::Instance().Transcript();
  const std::vector<std::string> states = {"Zustand ACHSEN 0:7 ACHSEN:4 POSITIONEN:2-aus",
                                           "Zustand 0 0:7 ACHSEN:4 POSITIONEN:2-aus",
                                           "Zustand 0 0:7 ACHSEN:1 POSITIONEN:2",
                                           "Zustand 0 0:7 ACHSEN:4 POSITIONEN:2-aus"};
  size_t at = 0;
  for (const std::string& state : states) {
    // Each search starts at the previous match, which checks the order as well. The last state has
    // the same text as the second, but must be found after the third.
    at = out.find(state, at);
    ASSERT_NE(at, std::string::npos) << state << "\n" << out;
  }
  // After the last redo the view hides POSITIONEN again.
  window.BeforeInput();
  const cadhost::DrawingScene& scene = window.view()->scene();
  // The lines lie at y = 0 and y = 50, so a visible POSITIONEN would give 50.
  EXPECT_EQ(scene.extents().maxY, 0) << "only the line on ACHSEN is shown";
}

}  // namespace
