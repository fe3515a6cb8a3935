#pragma once
// The layer dialog of LAYER: every layer of the drawing with its name, on, frozen, locked
// and colour, a filter for drawings with hundreds of layers, and the current layer. A
// change is made at once through the layer records (LayerChange) and shown in the drawing
// view; the dialog closes with Schließen or Escape.
//
// The table takes clicks on its check boxes and a double click on a colour. The controls
// below it act on the layer chosen in "Layer" (or the table's current row) and carry
// control ids, so that journals drive them: @set 1101 FILTER, @select 1102 NAME,
// @check 1103/1104/1105 on|off, @click 1106 (colour), @click 1107 (current), @click 1.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "layer_commands.h"

class AcDbDatabase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cadhost {

class LayerDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kFilterId = 1101;
  static constexpr int kLayerId = 1102;
  static constexpr int kOnId = 1103;
  static constexpr int kFrozenId = 1104;
  static constexpr int kLockedId = 1105;
  static constexpr int kColorId = 1106;
  static constexpr int kCurrentId = 1107;
  static constexpr int kCloseId = 1;  // IDOK

  // `changed` runs after every change (the view draws the drawing again).
  LayerDialog(AcDbDatabase& database, std::function<void()> changed, QWidget* parent = nullptr);

  QTableWidget* table() const { return table_; }
  QLineEdit* filter() const { return filter_; }
  // The names the table lists (those the filter lets through).
  std::vector<std::string> ListedNames() const;

  // What the controls do, for the chosen layer.
  void Apply(LayerChange change, int color = 0);
  void MakeCurrent();
  void ChooseLayer(const std::string& name);

 private:
  void Reload();
  void Fill();
  void ShowChosen();
  void TableClicked(int row, int column);
  void PickColor();
  std::string Chosen() const;
  void Report(const std::string& error);

  AcDbDatabase& database_;
  std::function<void()> changed_;
  std::vector<LayerState> layers_;
  std::vector<size_t> listed_;  // indexes into layers_ of the table's rows
  QLineEdit* filter_;
  QTableWidget* table_;
  QComboBox* chosen_;
  QCheckBox* on_;
  QCheckBox* frozen_;
  QCheckBox* locked_;
  QPushButton* color_;
  QPushButton* current_;
  QLabel* currentLabel_;
  QLabel* message_;
  bool filling_ = false;
};

// The standard colour index picker: the 255 colours in their usual grid (the full colours
// 10 to 249 in rows of hue and shade, the standard colours 1 to 9 and the greys 250 to 255
// below), and the number field (control id 1201). Returns the chosen colour, or 0.
int PickAciColor(int initial, QWidget* parent);

// Runs the layer dialog modally over the drawing view.
void RunLayerDialog(AcDbDatabase& database, std::function<void()> changed);

}  // namespace cadhost
