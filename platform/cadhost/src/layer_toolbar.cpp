/*
 * Mirrors a drawing's layers in a combo box and a checkable menu and turns the user's choices into
 * command macros. The signal handlers never touch the database: they build a macro and hand it to
 * runMacro, and the result shows once ShowLayers is called again. ShowLayers keeps what it last
 * displayed in shown_ and shownCurrent_, so a call that finds nothing new leaves the widgets
 * alone.
 */
#include "layer_toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "aci_colors.h"
#include "cad/db.h"
#include "os/text.h"

namespace cadhost {
namespace {

// A colour swatch, crossed out while the layer is off.
QIcon LayerIcon(const LayerState& layer) {
  QPixmap pixmap(14, 14);
  pixmap.fill(QColor::fromRgb(AciToRgb(layer.color)));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 13, 13);
  // A frozen layer is crossed out too, although its menu entry stays ticked as long as it is not
  // off.
  if (layer.off || layer.frozen) {
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(2, 2, 11, 11);
    painter.drawLine(11, 2, 2, 11);
  }
  return QIcon(pixmap);
}

// Order counts: the same layers in another sequence compare as different, which makes ShowLayers
// rebuild both lists.
bool SameLayers(const std::vector<LayerState>& a, const std::vector<LayerState>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].color != b[i].color || a[i].off != b[i].off ||
        a[i].frozen != b[i].frozen || a[i].locked != b[i].locked) {
      return false;
    }
  }
  return true;
}

}  // namespace

LayerToolBar::LayerToolBar(QWidget* parent)
    : QToolBar(QStringLiteral("Layer"), parent),
      combo_(new QComboBox),
      switches_(new QToolButton),
      switchMenu_(new QMenu(this)) {
  setObjectName(QStringLiteral("layerToolBar"));
  combo_->setObjectName(QStringLiteral("layerCombo"));
  combo_->setToolTip(QStringLiteral("Aktueller Layer"));
  combo_->setMinimumContentsLength(24);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  switches_->setText(QStringLiteral("Ein/Aus"));
  switches_->setToolTip(QStringLiteral("Layer ein- und ausschalten"));
  switches_->setMenu(switchMenu_);
  switches_->setPopupMode(QToolButton::InstantPopup);
  addWidget(new QWidget);  // a little room before the list
  addWidget(combo_);
  addWidget(switches_);
  addAction(QStringLiteral("Layer…"), this, [this] { Run("^C^C_LAYER"); });
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (filling_ || index < 0) return;
    Run("^C^C_CLAYER;" + combo_->itemText(index).toStdString());
  });
  // Qt toggles a checkable action before it emits triggered, so isChecked() is already the wanted
  // state: unticking layer A sends "^C^C_-LAYER;_OFF;A;;".
  connect(switchMenu_, &QMenu::triggered, this, [this](QAction* action) {
    const std::string name = action->data().toString().toStdString();
    Run(std::string("^C^C_-LAYER;") + (action->isChecked() ? "_ON;" : "_OFF;") + name + ";;");
  });
}

void LayerToolBar::Run(const std::string& macro) {
  if (runMacro) runMacro(macro);
}

void LayerToolBar::ShowLayers(const AcDbDatabase* database) {
  std::vector<LayerState> layers = database ? ReadLayers(*database) : std::vector<LayerState>{};
  const std::string current = database ? database->clayer() : std::string();
  if (SameLayers(layers, shown_) && current == shownCurrent_) return;
  shown_ = std::move(layers);
  shownCurrent_ = current;
  filling_ = true;
  combo_->clear();
  switchMenu_->clear();
  int currentIndex = -1;
  for (const LayerState& layer : shown_) {
    const QString name = QString::fromStdString(layer.name);
    combo_->addItem(LayerIcon(layer), name);
    // The item just added is the last one, hence count() - 1. With no match the index stays -1 and
    // the combo box shows no selection.
    if (os::EqualsNoCase(layer.name, current)) currentIndex = combo_->count() - 1;
    QAction* action = switchMenu_->addAction(LayerIcon(layer), name);
    action->setCheckable(true);
    action->setChecked(!layer.off);
    action->setData(name);
  }
  combo_->setCurrentIndex(currentIndex);
  combo_->setEnabled(!shown_.empty());
  switches_->setEnabled(!shown_.empty());
  filling_ = false;
}

}  // namespace cadhost
