#pragma once
// The layer tool bar of the main window: a list that shows and sets the current layer,
// a menu that switches each layer on and off, and a button for the layer dialog. Each
// runs a command (CLAYER, -LAYER, LAYER) as typed, so it is a drawing change like any
// other.

#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "layer_commands.h"

class AcDbDatabase;
class QComboBox;
class QMenu;
class QToolButton;

namespace cadhost {

class LayerToolBar : public QToolBar {
  Q_OBJECT

 public:
  explicit LayerToolBar(QWidget* parent = nullptr);

  // Shows the layers of `database` (null: none).
  void ShowLayers(const AcDbDatabase* database);
  // Runs a macro as typed on the command line; set by the main window.
  std::function<void(const std::string& macro)> runMacro;

  QComboBox* combo() const { return combo_; }
  QMenu* switchMenu() const { return switchMenu_; }

 private:
  void Run(const std::string& macro);

  QComboBox* combo_;
  QToolButton* switches_;
  QMenu* switchMenu_;
  std::vector<LayerState> shown_;
  std::string shownCurrent_;
  bool filling_ = false;
};

}  // namespace cadhost
