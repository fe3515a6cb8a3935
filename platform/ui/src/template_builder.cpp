#include "template_builder.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include "widgets.h"

namespace ui::detail {
namespace {

using namespace ui::style;

QWidget* MakeStatic(const ControlTemplate& c, QWidget* client) {
  auto* label = new QLabel(QString::fromStdString(c.text), client);
  // The type is a number within the masked bits, not a set of flags, so it is compared by
  // equality.
  uint32_t type = c.style & SS_TYPEMASK;
  Qt::Alignment align = Qt::AlignTop | Qt::AlignLeft;
  if (type == SS_CENTER) align = Qt::AlignTop | Qt::AlignHCenter;
  if (type == SS_RIGHT) align = Qt::AlignTop | Qt::AlignRight;
  label->setAlignment(align);
  label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
  // Shows text that looks like markup literally instead of letting Qt render it.
  label->setTextFormat(Qt::PlainText);
  if (c.style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

QWidget* MakeEdit(const ControlTemplate& c, QWidget* client, const NotifySink& sink) {
  auto* edit = new EditBox(client);
  edit->SetUpperCase(c.style & ES_UPPERCASE);
  edit->setReadOnly(c.style & ES_READONLY);
  edit->setFrame(c.style & WS_BORDER);
  if (c.style & ES_RIGHT) edit->setAlignment(Qt::AlignRight);
  // The handler copies the id rather than referring to the template, which need not live as long
  // as the widget.
  int id = c.id;
  // textEdited fires for the user's edits but not for setText, so filling the field from code
  // sends no notification.
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [sink, id](const QString&) { sink(id, Notify::EditChange); });
  return edit;
}

QWidget* MakeButton(const ControlTemplate& c, QWidget* client, const NotifySink& sink) {
  auto* button = new QPushButton(QString::fromStdString(c.text), client);
  // Inside a dialog Qt would otherwise let the focused button take over the Enter key from the
  // template's default button.
  button->setAutoDefault(false);
  button->setDefault((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  if ((c.style & BS_TYPEMASK) == BS_OWNERDRAW) button->setText(QString());
  int id = c.id;
  QObject::connect(button, &QPushButton::clicked, button,
                   [sink, id] { sink(id, Notify::Clicked); });
  return button;
}

QWidget* MakeCheckBox(const ControlTemplate& c, QWidget* client, const NotifySink& sink) {
  auto* box = new QCheckBox(QString::fromStdString(c.text), client);
  int id = c.id;
  // clicked, unlike toggled, is not emitted when code calls setChecked.
  QObject::connect(box, &QCheckBox::clicked, box, [sink, id] { sink(id, Notify::Clicked); });
  return box;
}

QWidget* MakeComboBox(const ControlTemplate& c, QWidget* client, const NotifySink& sink) {
  auto* combo = new QComboBox(client);
  // The whole mask is compared because the styles share bits: with the Windows values 2 for a
  // drop-down and 3 for a drop-down list, a plain bit test would match both.
  bool editable = (c.style & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST;
  combo->setEditable(editable);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setDuplicatesEnabled(true);
  // The template height covers the open list, at about 10 units a row: 60 gives 6 rows, and 5
  // still gives 1.
  combo->setMaxVisibleItems(std::max(1, c.cy / 10));
  int id = c.id;
  // activated reports only the user's choice, even of the entry already selected; setCurrentIndex
  // does not emit it.
  QObject::connect(combo, &QComboBox::activated, combo,
                   [sink, id](int) { sink(id, Notify::SelChange); });
  if (editable) {
    // The edit part neither completes nor adds entries by itself.
    combo->setCompleter(nullptr);
    // lineEdit() is null for a combo box that is not editable, so this connection belongs inside
    // the branch.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                     [sink, id](const QString&) { sink(id, Notify::EditChange); });
  }
  return combo;
}

QWidget* MakeDatePicker(const ControlTemplate& c, QWidget* client, const NotifySink& sink) {
  auto* picker = new DatePicker(client, c.style & DTS_RIGHTALIGN);
  int id = c.id;
  // Unlike textEdited, this signal also fires when code sets a different value, unless the
  // widget's signals are blocked.
  QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, picker,
                   [sink, id](const QDateTime&) { sink(id, Notify::DateTimeChange); });
  return picker;
}

QWidget* MakeTab(const ControlTemplate& c, QWidget* client, const NotifySink& sink) {
  auto* tabs = new QTabWidget(client);
  int id = c.id;
  // The program's own selection changes carry the property "ui_programmatic"; only the
  // user's are reported.
  QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs, sink, id](int) {
    if (!tabs->property("ui_programmatic").toBool()) sink(id, Notify::SelChange);
  });
  return tabs;
}

// For a combo box only the closed field counts: with units.y at 16 it is 24 pixels high, whatever
// the template says.
int ControlHeight(const ControlTemplate& c, QRect rect, BaseUnits units) {
  // A combo box's template height includes its drop-down list.
  if (c.kind == ControlKind::ComboBox) return units.y + 8;
  return rect.height();
}

// The dialog font matches the original's average width, not every glyph's: a one-line label
// or check box whose text comes out a few pixels wider keeps its whole text (on one line)
// instead of losing its end.
void WidenSingleLine(const ControlTemplate& c, QWidget* w, BaseUnits units) {
  // Eight vertical units make one character height. With units.y at 16, a cy of 8 gives 16, below
  // 32, and counts as one line; a cy of 16 gives 32 and does not.
  bool oneLine = c.cy * units.y / 8 < 2 * units.y;
  if (!oneLine) return;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setWordWrap(false);
  } else if (!qobject_cast<QCheckBox*>(w)) {
    return;
  }
  // Measured after wrapping is switched off, since a wrapping label would suggest a narrower
  // width.
  int natural = w->sizeHint().width();
  if (natural > w->width()) w->resize(natural, w->height());
}

}  // namespace

QWidget* BuildControl(const ControlTemplate& c, QWidget* client, BaseUnits units,
                      const NotifySink& sink) {
  QWidget* w = nullptr;
  // Each kind must assign w, because the steps below use it unconditionally; a new kind needs its
  // own case.
  switch (c.kind) {
    case ControlKind::Static: w = MakeStatic(c, client); break;
    case ControlKind::Edit: w = MakeEdit(c, client, sink); break;
    case ControlKind::PushButton: w = MakeButton(c, client, sink); break;
    case ControlKind::CheckBox: w = MakeCheckBox(c, client, sink); break;
    case ControlKind::GroupBox: w = new QGroupBox(QString::fromStdString(c.text), client); break;
    case ControlKind::ComboBox: w = MakeComboBox(c, client, sink); break;
    case ControlKind::DatePicker: w = MakeDatePicker(c, client, sink); break;
    case ControlKind::ProgressBar: w = new ProgressBar(client); break;
    case ControlKind::TabControl: w = MakeTab(c, client, sink); break;
  }
  QRect rect = DluToPixels(c.x, c.y, c.cx, c.cy, units);
  rect.setHeight(ControlHeight(c, rect, units));
  w->setGeometry(rect);
  // Has to follow setGeometry, as it compares the natural width with the width just set. It only
  // ever widens, keeping the left edge.
  WidenSingleLine(c, w, units);
  w->setProperty(kControlIdProperty, c.id);
  w->setProperty(kControlKindProperty, static_cast<int>(c.kind));
  w->setProperty(kControlStyleProperty, static_cast<unsigned>(c.style));
  w->setEnabled(!(c.style & WS_DISABLED));
  // Setting this explicitly keeps a control without WS_VISIBLE hidden when its parent is shown.
  w->setVisible(c.style & WS_VISIBLE);
  // Removes just the Tab bit, so a control that accepts focus by mouse click still does.
  if (!(c.style & WS_TABSTOP)) w->setFocusPolicy(static_cast<Qt::FocusPolicy>(w->focusPolicy() & ~Qt::TabFocus));
  // The controls a group box frames are its siblings, not its children. Putting the box at the
  // bottom keeps it from covering them and taking their mouse clicks.
  if (c.kind == ControlKind::GroupBox) w->lower();
  return w;
}

void BuildControls(const DialogTemplate& dialog, QWidget* client, BaseUnits units,
                   const NotifySink& sink) {
  // Template order matters: Qt derives the default tab order from creation order and stacks later
  // siblings on top.
  for (const auto& c : dialog.controls) BuildControl(c, client, units, sink);
}

namespace {
// Calls itself for each submenu with the same sink, so commands at any depth report alike. A
// separator is recognized first, and its other fields are ignored.
void AddMenuItems(QMenu* menu, const std::vector<MenuItemTemplate>& items,
                  const NotifySink& sink) {
  for (const auto& item : items) {
    if (item.separator) {
      menu->addSeparator();
    } else if (item.popup) {
      AddMenuItems(menu->addMenu(QString::fromStdString(item.text)), item.children, sink);
    } else {
      QAction* action = menu->addAction(QString::fromStdString(item.text));
      int id = item.commandId;
      action->setProperty(kControlIdProperty, id);
      QObject::connect(action, &QAction::triggered, action,
                       [sink, id] { sink(id, Notify::Clicked); });
    }
  }
}
}  // namespace

// The top level may mix menus and direct commands; separators are dropped here, unlike inside
// menus. The bar belongs to the given parent.
QMenuBar* BuildMenuBar(const MenuTemplate& menu, QWidget* parent, const NotifySink& sink) {
  auto* bar = new QMenuBar(parent);
  for (const auto& item : menu.items) {
    if (item.popup) {
      AddMenuItems(bar->addMenu(QString::fromStdString(item.text)), item.children, sink);
    } else if (!item.separator) {
      QAction* action = bar->addAction(QString::fromStdString(item.text));
      int id = item.commandId;
      action->setProperty(kControlIdProperty, id);
      QObject::connect(action, &QAction::triggered, action,
                       [sink, id] { sink(id, Notify::Clicked); });
    }
  }
  return bar;
}

bool IsControl(const QWidget* widget) {
  // Tests for the property's presence, not its value, so a control with id 0 still counts.
  return widget && widget->property(kControlIdProperty).isValid();
}

// A result of 0 can mean either no control or a control with id 0; IsControl tells them apart.
int ControlId(const QWidget* widget) {
  return IsControl(widget) ? widget->property(kControlIdProperty).toInt() : 0;
}

// Needs a non-null widget made by BuildControl; without the property the result is simply the kind
// numbered 0.
ControlKind KindOf(const QWidget* widget) {
  return static_cast<ControlKind>(widget->property(kControlKindProperty).toInt());
}

QWidget* FindControl(const QWidget* root, int id) {
  if (!root) return nullptr;
  QWidget* fallback = nullptr;
  const QWidget* window = root->window();
  const auto children = root->findChildren<QWidget*>();
  for (QWidget* w : children) {
    // One look-up per widget: Qt finds a property by name through the names of every
    // property of the widget's classes before its own ones.
    const QVariant found = w->property(kControlIdProperty);
    if (!found.isValid() || found.toInt() != id) continue;
    if (w->isVisibleTo(window)) return w;
    if (!fallback) fallback = w;
  }
  return fallback;
}

}  // namespace ui::detail
