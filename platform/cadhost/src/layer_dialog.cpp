/*
 * Shows the layers in a modal dialog with a filter, a table and controls for one chosen layer, and
 * offers a colour picker used from it. Every edit goes through ChangeLayer or SetCurrentLayer at
 * once; the dialog then reads all layers again, rebuilds the table and calls the caller's
 * callback, so the display follows the database and closing has nothing left to apply. The combo
 * box holds the choice, and the table's current row is kept in step with it. With a journal as
 * input, a chain of zero-delay timers feeds one event at a time to the open dialog.
 */
#include "layer_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "aci_colors.h"
#include "cad/db.h"
#include "cad/hostui.h"
#include "os/text.h"
#include "ui/journal.h"
#include "ui/wnd.h"

namespace cadhost {
namespace {

// The order is that of the table's columns, so the header labels set in the constructor must
// follow it. kColumns is the count.
enum Column { kName, kOn, kFrozen, kLocked, kColor, kColumns };

void SetId(QWidget* widget, int id) { widget->setProperty(ui::kControlIdProperty, id); }

// One step of a journal while `dialog` is open, from the source the framework's own windows
// pull from: an action applies to the dialog, Escape or the end of the input closes it, a
// typed line cannot apply.
void JournalStep(QPointer<QDialog> dialog) {
  ui::JournalSource* source = ui::CurrentJournalSource();
  // Checked before Next, which takes an event from the source: an event must not be used up for a
  // dialog that is closed or lies behind another window, such as the colour picker. If a check
  // fails, no further step is scheduled.
  if (!dialog || !dialog->isVisible() || ui::ActiveWindow() != dialog || source == nullptr) return;
  const ui::JournalEvent event = source->Next();
  switch (event.kind) {
    case ui::JournalEvent::Action: {
      std::string reason;
      if (!ui::ApplyAction(event.text, reason)) source->Fail(event, reason);
      break;
    }
    case ui::JournalEvent::Line:
      source->Fail(event, "Eine Eingabe für die Befehlszeile, während ein Fenster offen ist.");
      break;
    case ui::JournalEvent::Escape:
    case ui::JournalEvent::End:
      // The QPointer turns null if the dialog is destroyed, hence this test and the one before the
      // next step is scheduled.
      if (dialog) dialog->reject();
      break;
  }
  // One event per pass of the event loop gives the dialog time to react and repaint between steps.
  // Passing the dialog as context drops a pending step if the dialog is destroyed first.
  if (dialog && dialog->isVisible())
    QTimer::singleShot(0, dialog, [dialog] { JournalStep(dialog); });
}

// Runs `dialog` modally; with a journal (or headless standard input) as the input, that
// input drives it.
int ExecWithJournal(QDialog& dialog) {
  const ui::JournalSource* source = ui::CurrentJournalSource();
  // A user at the keyboard needs no timer; the dialog then simply runs.
  if (source != nullptr && source->IsJournal()) {
    QPointer<QDialog> guarded(&dialog);
    // Queued before exec, which blocks; the step runs once the dialog's own event loop has
    // started.
    QTimer::singleShot(0, &dialog, [guarded] { JournalStep(guarded); });
  }
  return dialog.exec();
}

QIcon Swatch(int color) {
  QPixmap pixmap(14, 14);
  pixmap.fill(QColor::fromRgb(AciToRgb(color)));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // With a one-pixel pen drawRect covers one pixel more than its width and height, so 13 frames
  // the full 14 pixels.
  painter.drawRect(0, 0, 13, 13);
  return QIcon(pixmap);
}

// The colour grid of the picker; a click chooses a colour.
class AciGrid : public QWidget {
 public:
  static constexpr int kCell = 15;
  std::function<void(int)> onChoose;
  int chosen = 7;

  // 24 columns by 13 rows of 15 pixels, plus one pixel for the last right and bottom border: 361
  // by 196.
  AciGrid() { setFixedSize(24 * kCell + 1, 13 * kCell + 1); }

  // The colour of the cell at column x, row y: rows 0..9 the shades of the full colours
  // (10 + 10 column + row), row 11 the standard colours 1..9, row 12 the greys 250..255.
  static int ColorAt(int x, int y) {
    // Column 3, row 4 gives 10 + 30 + 4 = 44, and the last cell, column 23, row 9, gives 249. With
    // the two lower rows each colour from 1 to 255 has exactly one cell. Row 10 stays empty as a
    // gap, and 0 means no colour.
    if (y >= 0 && y < 10 && x >= 0 && x < 24) return 10 + 10 * x + y;
    if (y == 11 && x >= 0 && x < 9) return 1 + x;
    if (y == 12 && x >= 0 && x < 6) return 250 + x;
    return 0;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int y = 0; y < 13; ++y) {
      for (int x = 0; x < 24; ++x) {
        const int color = ColorAt(x, y);
        if (color == 0) continue;
        const QRect cell(x * kCell, y * kCell, kCell, kCell);
        painter.fillRect(cell, QColor::fromRgb(AciToRgb(color)));
        painter.setPen(color == chosen ? QPen(Qt::white, 2) : QPen(Qt::black, 1));
        // The thick white frame is drawn one pixel inside its cell, so that neighbours painted
        // later do not cover it.
        painter.drawRect(color == chosen ? cell.adjusted(1, 1, -1, -1) : cell);
      }
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A click at 50, 65 falls in column 3, row 4. The border pixel at 360 gives column 24, for
    // which ColorAt returns 0, so the click is ignored.
    const int color = ColorAt(static_cast<int>(event->position().x()) / kCell,
                              static_cast<int>(event->position().y()) / kCell);
    if (color != 0 && onChoose) onChoose(color);
  }
};

}  // namespace

// Returns the colour chosen, or 0 when the dialog is cancelled; 0 is no valid choice here, so
// callers can test for it.
int PickAciColor(int initial, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Farbe wählen"));
  auto* grid = new AciGrid;
  // A start value outside 1 to 255 falls back to 7, so the grid and the number field open with a
  // valid colour.
  grid->chosen = initial >= 1 && initial <= 255 ? initial : 7;
  auto* number = new QLineEdit(QString::number(grid->chosen));
  SetId(number, 1201);
  number->setMaxLength(3);
  auto* preview = new QLabel;
  // These lambdas hold references to locals of this function. That works because the dialog runs
  // and ends inside it.
  auto show = [&](int color) {
    grid->chosen = color;
    preview->setPixmap(Swatch(color).pixmap(28, 28));
    grid->update();
  };
  show(grid->chosen);
  grid->onChoose = [&](int color) {
    number->setText(QString::number(color));
    // setText already leads here through textChanged when the number differs; calling it again
    // covers a click on the number already in the field.
    show(color);
  };
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  SetId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  QObject::connect(number, &QLineEdit::textChanged, &dialog, [&](const QString& text) {
    bool ok = false;
    const int color = text.toInt(&ok);
    // While the field is empty or holds a number such as 300, OK is disabled and grid->chosen
    // keeps the last valid colour, so an invalid number cannot be accepted.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(ok && color >= 1 && color <= 255);
    if (ok && color >= 1 && color <= 255) show(color);
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Farbnummer (1 bis 255):")));
  row->addWidget(number);
  row->addWidget(preview);
  row->addStretch();
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(grid);
  layout->addLayout(row);
  layout->addWidget(buttons);
  // The grid belongs to the dialog through its layout and still exists here, as the dialog is
  // destroyed only on return.
  return ExecWithJournal(dialog) == QDialog::Accepted ? grid->chosen : 0;
}

// Keeps a reference to `database`, which must outlive the dialog. The controls are created without
// a parent; adding them to the layouts makes them children of the dialog, which then deletes them.
LayerDialog::LayerDialog(AcDbDatabase& database, std::function<void()> changed, QWidget* parent)
    : QDialog(parent),
      database_(database),
      changed_(std::move(changed)),
      filter_(new QLineEdit),
      table_(new QTableWidget(0, kColumns)),
      chosen_(new QComboBox),
      on_(new QCheckBox(QStringLiteral("&Ein"))),
      frozen_(new QCheckBox(QStringLiteral("&Gefroren"))),
      locked_(new QCheckBox(QStringLiteral("Gespe&rrt"))),
      color_(new QPushButton(QStringLiteral("&Farbe…"))),
      current_(new QPushButton(QStringLiteral("&Aktuell"))),
      currentLabel_(new QLabel),
      message_(new QLabel) {
  setObjectName(QStringLiteral("layerDialog"));
  setWindowTitle(QStringLiteral("Layer"));
  SetId(filter_, kFilterId);
  SetId(chosen_, kLayerId);
  SetId(on_, kOnId);
  SetId(frozen_, kFrozenId);
  SetId(locked_, kLockedId);
  SetId(color_, kColorId);
  SetId(current_, kCurrentId);
  filter_->setPlaceholderText(QStringLiteral("Teil des Namens oder Muster mit * und ?"));
  filter_->setClearButtonEnabled(true);
  table_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Ein"),
                                     QStringLiteral("Gefroren"), QStringLiteral("Gesperrt"),
                                     QStringLiteral("Farbe")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
  for (int c = kOn; c < kColumns; ++c)
    table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  message_->setStyleSheet(QStringLiteral("color: #b00000"));

  auto* top = new QHBoxLayout;
  auto* filterLabel = new QLabel(QStringLiteral("F&ilter:"));
  filterLabel->setBuddy(filter_);
  top->addWidget(filterLabel);
  top->addWidget(filter_, 1);
  top->addWidget(currentLabel_);
  auto* detail = new QHBoxLayout;
  auto* layerLabel = new QLabel(QStringLiteral("&Layer:"));
  layerLabel->setBuddy(chosen_);
  detail->addWidget(layerLabel);
  detail->addWidget(chosen_, 1);
  detail->addWidget(on_);
  detail->addWidget(frozen_);
  detail->addWidget(locked_);
  detail->addWidget(color_);
  detail->addWidget(current_);
  auto* buttons = new QDialogButtonBox;
  // The accept role makes this button end the dialog through accepted. There is no cancel button,
  // since changes are already in the database.
  QPushButton* close =
      buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::AcceptRole);
  SetId(close, kCloseId);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(table_, 1);
  layout->addLayout(detail);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  resize(720, 480);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(filter_, &QLineEdit::textChanged, this, [this] { Fill(); });
  connect(table_, &QTableWidget::cellClicked, this, &LayerDialog::TableClicked);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // The three state columns are left out because clicks there switch the state through
    // TableClicked.
    if (column == kColor || column == kName) {
      table_->selectRow(row);
      PickColor();
    }
  });
  connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) {
    // The table also reports a new current cell while Fill rebuilds it or ShowChosen moves it;
    // filling_ keeps those from choosing a layer. The row is -1 when no cell is current.
    if (filling_ || row < 0 || row >= static_cast<int>(listed_.size())) return;
    ChooseLayer(layers_[listed_[static_cast<size_t>(row)]].name);
  });
  // activated comes only from the user's choice, not from setCurrentIndex, so Fill and ChooseLayer
  // do not set it off.
  connect(chosen_, &QComboBox::activated, this, [this](int index) {
    if (!filling_ && index >= 0) ChooseLayer(chosen_->itemText(index).toStdString());
  });
  // clicked, unlike toggled, is not sent by setChecked. ShowChosen can therefore set the boxes
  // without writing to the database.
  connect(on_, &QCheckBox::clicked, this,
          [this](bool checked) { Apply(checked ? LayerChange::On : LayerChange::Off); });
  connect(frozen_, &QCheckBox::clicked, this,
          [this](bool checked) { Apply(checked ? LayerChange::Freeze : LayerChange::Thaw); });
  connect(locked_, &QCheckBox::clicked, this,
          [this](bool checked) { Apply(checked ? LayerChange::Lock : LayerChange::Unlock); });
  connect(color_, &QPushButton::clicked, this, &LayerDialog::PickColor);
  connect(current_, &QPushButton::clicked, this, &LayerDialog::MakeCurrent);
  Reload();
  // Must follow Reload, because ChooseLayer searches the combo box that Reload fills.
  ChooseLayer(database_.clayer());
}

std::vector<std::string> LayerDialog::ListedNames() const {
  std::vector<std::string> names;
  for (const size_t index : listed_) names.push_back(layers_[index].name);
  return names;
}

// Replaces layers_ as a whole, which makes the indexes in listed_ stale until Fill has rebuilt
// them; the two therefore run together.
void LayerDialog::Reload() {
  layers_ = ReadLayers(database_);
  currentLabel_->setText(
      QStringLiteral("Aktueller Layer: %1").arg(QString::fromStdString(database_.clayer())));
  Fill();
}

void LayerDialog::Fill() {
  // Read before the combo box is cleared below, otherwise the choice would be lost with each
  // filter change or reload.
  const std::string keep = Chosen();
  filling_ = true;
  const std::string pattern = filter_->text().trimmed().toStdString();
  // listed_ maps a table row to an index in layers_: if the filter passes only the third layer,
  // listed_ is {2} and row 0 stands for layers_[2]. Code that starts from a row must go through
  // it.
  listed_.clear();
  for (size_t i = 0; i < layers_.size(); ++i) {
    if (pattern.empty() || LayerFilterMatches(pattern, layers_[i].name)) listed_.push_back(i);
  }
  table_->setRowCount(static_cast<int>(listed_.size()));
  chosen_->clear();
  auto check = [](bool on) {
    auto* item = new QTableWidgetItem;
    // Without ItemIsUserCheckable Qt does not flip the mark on a click by itself; it changes only
    // when the table is rebuilt from the database.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
  };
  for (size_t row = 0; row < listed_.size(); ++row) {
    const LayerState& layer = layers_[listed_[row]];
    const int r = static_cast<int>(row);
    const QString name = QString::fromStdString(layer.name);
    auto* nameItem = new QTableWidgetItem(name);
    if (os::EqualsNoCase(layer.name, database_.clayer())) {
      QFont bold = nameItem->font();
      bold.setBold(true);
      nameItem->setFont(bold);
    }
    // The table owns its items: setItem deletes the one it replaces, and setRowCount those of
    // removed rows.
    table_->setItem(r, kName, nameItem);
    table_->setItem(r, kOn, check(!layer.off));
    table_->setItem(r, kFrozen, check(layer.frozen));
    table_->setItem(r, kLocked, check(layer.locked));
    table_->setItem(r, kColor,
                    new QTableWidgetItem(Swatch(layer.color), QString::number(layer.color)));
    chosen_->addItem(name);
  }
  filling_ = false;
  // The chosen layer stays chosen while the filter lets it through; else the first listed.
  const int keepIndex = chosen_->findText(QString::fromStdString(keep), Qt::MatchFixedString);
  // An index of -1 leaves nothing chosen when the filter matches no layer; ShowChosen then
  // disables the controls.
  chosen_->setCurrentIndex(keepIndex >= 0 ? keepIndex : (chosen_->count() > 0 ? 0 : -1));
  ShowChosen();
}

std::string LayerDialog::Chosen() const {
  return chosen_->currentIndex() >= 0 ? chosen_->currentText().toStdString() : std::string();
}

void LayerDialog::ChooseLayer(const std::string& name) {
  const int index = chosen_->findText(QString::fromStdString(name), Qt::MatchFixedString);
  // A layer hidden by the filter is not in the combo box, so the earlier choice stays.
  if (index < 0) return;
  chosen_->setCurrentIndex(index);
  ShowChosen();
}

// Copies the chosen layer's state from layers_ into the controls and moves the table's current row
// to it, so it has to run after each change of choice or data.
void LayerDialog::ShowChosen() {
  const std::string name = Chosen();
  const bool any = !name.empty();
  for (QWidget* control :
       std::initializer_list<QWidget*>{on_, frozen_, locked_, color_, current_}) {
    control->setEnabled(any);
  }
  if (!any) return;
  for (size_t row = 0; row < listed_.size(); ++row) {
    const LayerState& layer = layers_[listed_[row]];
    if (!os::EqualsNoCase(layer.name, name)) continue;
    on_->setChecked(!layer.off);
    frozen_->setChecked(layer.frozen);
    locked_->setChecked(layer.locked);
    color_->setIcon(Swatch(layer.color));
    color_->setText(QStringLiteral("&Farbe %1…").arg(layer.color));
    // Moving the current cell sends currentCellChanged, which would call ChooseLayer and come back
    // here; the flag stops that round trip.
    filling_ = true;
    if (table_->currentRow() != static_cast<int>(row))
      table_->setCurrentCell(static_cast<int>(row), kName);
    filling_ = false;
    return;
  }
}

void LayerDialog::Report(const std::string& error) {
  message_->setText(QString::fromStdString(error));
}

// Changes the chosen layer and shows the refusal, or clears an earlier message on success.
void LayerDialog::Apply(LayerChange change, int color) {
  const std::string name = Chosen();
  if (name.empty()) return;
  std::string error;
  Report(ChangeLayer(database_, name, change, color, error) ? std::string() : error);
  // Needed after a refusal too: the clicked check box has already flipped, and reloading sets it
  // back, for instance when the current layer cannot be frozen.
  Reload();
  // Called after each attempt, refused ones included, so the callback must cope with an unchanged
  // drawing.
  if (changed_) changed_();
}

void LayerDialog::MakeCurrent() {
  const std::string name = Chosen();
  if (name.empty()) return;
  std::string error;
  Report(SetCurrentLayer(database_, name, error) ? std::string() : error);
  Reload();
  if (changed_) changed_();
}

void LayerDialog::TableClicked(int row, int column) {
  if (row < 0 || row >= static_cast<int>(listed_.size())) return;
  // A copy, because Apply leads to Reload, which replaces the elements of layers_.
  const LayerState layer = layers_[listed_[static_cast<size_t>(row)]];
  // Apply works on the chosen layer, so the clicked row has to be chosen first. A click on the
  // name or colour stops after this.
  ChooseLayer(layer.name);
  switch (column) {
    case kOn:
      Apply(layer.off ? LayerChange::On : LayerChange::Off);
      break;
    case kFrozen:
      Apply(layer.frozen ? LayerChange::Thaw : LayerChange::Freeze);
      break;
    case kLocked:
      Apply(layer.locked ? LayerChange::Unlock : LayerChange::Lock);
      break;
    default:
      break;
  }
}

void LayerDialog::PickColor() {
  const std::string name = Chosen();
  int initial = 7;
  // Finds the layer's present colour for the picker to start with; 7 stands in if no layer is
  // chosen.
  for (const LayerState& layer : layers_) {
    if (os::EqualsNoCase(layer.name, name)) initial = layer.color;
  }
  const int color = PickAciColor(initial, this);
  // A cancelled picker returns 0 and leaves the layer as it is.
  if (color != 0) Apply(LayerChange::Color, color);
}

// Blocks until the dialog is closed. Without a drawingView hook the dialog has no parent window.
void RunLayerDialog(AcDbDatabase& database, std::function<void()> changed) {
  UiHooks& hooks = uiHooks();
  auto* parent = static_cast<QWidget*>(hooks.drawingView ? hooks.drawingView() : nullptr);
  LayerDialog dialog(database, std::move(changed), parent);
  ExecWithJournal(dialog);
}

}  // namespace cadhost
