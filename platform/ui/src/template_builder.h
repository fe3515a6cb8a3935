#pragma once
// Builds the widgets of a dialog template on a client widget, positioned in pixels from
// dialog units, and wires their notifications to a sink.

#include <QFont>
#include <functional>

#include "ui/dialog_units.h"
#include "ui/resource_script.h"
#include "ui/wnd.h"

class QWidget;
class QMenuBar;

namespace ui::detail {

using NotifySink = std::function<void(int id, Notify code)>;

void BuildControls(const DialogTemplate& dialog, QWidget* client, BaseUnits units,
                   const NotifySink& sink);
QWidget* BuildControl(const ControlTemplate& control, QWidget* client, BaseUnits units,
                      const NotifySink& sink);
// A menu bar from a menu template; each command's action carries its id and reports it to
// `sink` as Notify::Clicked.
QMenuBar* BuildMenuBar(const MenuTemplate& menu, QWidget* parent, const NotifySink& sink);

// The control `id` below `root`: the first one visible within root's window, else the
// first one at all; nullptr when none.
QWidget* FindControl(const QWidget* root, int id);
int ControlId(const QWidget* widget);
ControlKind KindOf(const QWidget* widget);
bool IsControl(const QWidget* widget);

}  // namespace ui::detail
