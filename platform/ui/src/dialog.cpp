/*
 * Builds Qt windows from dialog templates and runs them modally, modeless or as child widgets.
 * Creation looks up the template, replaces any earlier window, builds the controls and then calls
 * OnInitDialog, which fills them. Control events pass through DispatchNotify to bound handlers,
 * and OnCommand falls back to OnOK and OnCancel, which finish in EndDialog. The filling_ and
 * closing_ members mute control events while the program itself changes or destroys the controls.
 * CAcUiDialog adds hiding the window during an editor command and bringing it back.
 */
#include "ui/dialog.h"

#include <QEventLoop>
#include <QLineEdit>
#include <optional>
#include <QMenuBar>
#include <QVBoxLayout>

#include "dialog_window.h"
#include "exchange_failure.h"
#include "modal.h"
#include "template_builder.h"
#include "ui/data_exchange.h"

namespace {

// The pointer is stored as a CWnd* because CancelEditorCommand casts the void* back to exactly
// that type; storing a derived pointer could give another address.
void MarkOwner(QWidget* widget, CWnd* owner) {
  widget->setProperty(ui::kOwnerProperty, QVariant::fromValue<void*>(owner));
}

// Counts a filling of the controls for the lifetime of the object.
class FillingScope {
 public:
  explicit FillingScope(int& counter) : counter_(counter) { ++counter_; }
  ~FillingScope() { --counter_; }
  FillingScope(const FillingScope&) = delete;
  FillingScope& operator=(const FillingScope&) = delete;

 private:
  int& counter_;
};

}  // namespace

CDialog::CDialog(int templateId, CWnd* parent)
    : templateId_(templateId), parent_(parent), module_(ui::CurrentResourceModule()) {}

CDialog::~CDialog() { DestroyDialogWindow(); }

const ui::DialogTemplate* CDialog::GetTemplate() const {
  return ui::FindDialogTemplate(templateId_, module_);
}

// The units come from the template's font, so they must be computed before the client's size and
// the controls, which are both laid out with them.
void CDialog::BuildClient(QWidget* client, const ui::DialogTemplate& tmpl) {
  QFont font = ui::DialogFont(tmpl.fontFace, tmpl.fontPoints);
  client->setFont(font);
  units_ = ui::ComputeBaseUnits(font);
  client->setFixedSize(ui::DluToPixelsX(tmpl.cx, units_), ui::DluToPixelsY(tmpl.cy, units_));
  MarkOwner(client, this);
  client_ = client;
  ui::detail::BuildControls(tmpl, client, units_, [this](int id, Notify code) {
    if (filling_ > 0 || closing_) return;
    if (code == Notify::Clicked) {
      OnCommand(id);
    } else {
      DispatchNotify(id, code);
    }
  });
}

// The template is looked up before the old window goes, so an unknown id returns false and leaves
// an existing window alone. The result starts as IDCANCEL until EndDialog sets another.
bool CDialog::CreateDialogWindow(bool modal) {
  const ui::DialogTemplate* tmpl = GetTemplate();
  if (!tmpl) return false;
  DestroyDialogWindow();
  ended_ = false;
  result_ = IDCANCEL;
  auto* window =
      new ui::detail::DialogWindow(ui::detail::OwnerWidget(parent_), [this](int id) { OnCommand(id); });
  MarkOwner(window, this);
  window->setWindowTitle(QString::fromStdString(tmpl->caption.value_or("")));
  window->setWindowFlag(Qt::WindowContextHelpButtonHint, tmpl->style & ui::style::DS_CONTEXTHELP);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Ties the window to its layout's size hint, so it fits the fixed-size client and the user
  // cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* client = new ui::detail::ClientWidget(this, window);
  layout->addWidget(client);
  AttachWidget(window, true);
  BuildClient(client, *tmpl);
  if (tmpl->menuId) {
    if (const ui::MenuTemplate* menu = ui::FindMenuTemplate(tmpl->menuId, module_)) {
      layout->setMenuBar(ui::detail::BuildMenuBar(*menu, window, [this](int id, Notify) {
        OnCommand(id);
      }));
    }
  }
  if (modal) window->setWindowModality(Qt::ApplicationModal);
  return true;
}

bool CDialog::CreateChildWindow(QWidget* container) {
  const ui::DialogTemplate* tmpl = GetTemplate();
  if (!tmpl) return false;
  DestroyDialogWindow();
  ended_ = false;
  auto* client = new ui::detail::ClientWidget(this, container);
  AttachWidget(client, true);
  BuildClient(client, *tmpl);
  InitializeWindow();
  return true;
}

void CDialog::DestroyDialogWindow() {
  // Controls can still emit signals while they are torn down; the flag keeps these from reaching
  // handlers.
  closing_ = true;
  DestroyWindow();
  client_ = nullptr;
  closing_ = false;
}

QWidget* CDialog::ClientWidget() const { return client_; }

void CDialog::SetInitialFocus() {
  if (!client_) return;
  for (QWidget* w : client_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!ui::detail::IsControl(w)) continue;
    uint32_t st = w->property(ui::kControlStyleProperty).toUInt();
    // Tests isHidden rather than isVisible, because DoModal gets here before the window is shown,
    // when no control is visible yet.
    if ((st & ui::style::WS_TABSTOP) && w->isEnabled() && !w->isHidden()) {
      GotoDlgCtrl(w);
      return;
    }
  }
}

void CDialog::InitializeWindow() {
  // A false return from OnInitDialog leaves the focus wherever the override put it.
  if (OnInitDialog()) SetInitialFocus();
}

void CDialog::GotoDlgCtrl(QWidget* control) {
  if (!control) return;
  control->setFocus(Qt::TabFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

int CDialog::RunModalLoop() {
  if (ended_) return result_;
  QEventLoop loop;
  quitLoop_ = [&loop](int result) { loop.exit(result); };
  ui::ResumeJournal();
  loop.exec();
  // The function refers to the local loop, so it must be cleared before that loop goes out of
  // scope.
  quitLoop_ = nullptr;
  return result_;
}

// Returns -1 when no dialog could be run, otherwise the result given to EndDialog.
int CDialog::DoModal() {
  if (running_) return -1;  // already running: its window must not be replaced
  ui::detail::NestedModalScope nested;
  if (!CreateDialogWindow(true)) return -1;
  running_ = true;
  ui::detail::PushModal(this);
  InitializeWindow();
  // OnInitDialog may already have called EndDialog; the window is then never shown and that result
  // is returned.
  if (!ended_ && IsWindow()) {
    GetSafeHwnd()->show();
    GetSafeHwnd()->activateWindow();
    RunModalLoop();
  }
  ui::detail::PopModal(this);
  DestroyDialogWindow();
  running_ = false;
  return result_;
}

bool CDialog::Create(int templateId, CWnd* parent) {
  // A zero id or null parent keeps the value from the constructor.
  if (templateId) templateId_ = templateId;
  if (parent) parent_ = parent;
  if (!CreateDialogWindow(false)) return false;
  InitializeWindow();
  return true;
}

// Records the result and hides a top-level window but does not destroy it, so a handler can call
// this while its control is still in use. DoModal destroys the window after its loop has ended.
void CDialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (QWidget* w = GetSafeHwnd(); w && w->isWindow()) w->hide();
  if (quitLoop_) quitLoop_(result);
}

bool CDialog::UpdateData(bool saveAndValidate) {
  if (!IsWindow()) return false;
  CDataExchange dx(this, saveAndValidate);
  std::optional<FillingScope> filling;
  // Only filling the controls mutes their events; a counter rather than a flag lets fillings nest.
  if (!saveAndValidate) filling.emplace(filling_);
  try {
    DoDataExchange(&dx);
  } catch (const ui::detail::ExchangeFailure&) {
    return false;
  }
  return true;
}

void CDialog::BindCommand(int id, Handler handler) {
  handlers_[{id, Notify::Clicked}] = std::move(handler);
}

void CDialog::BindNotify(int id, Notify code, Handler handler) {
  handlers_[{id, code}] = std::move(handler);
}

bool CDialog::DispatchNotify(int id, Notify code) {
  auto it = handlers_.find({id, code});
  if (it == handlers_.end()) return false;
  Handler handler = it->second;  // a handler may rebind
  handler();
  return true;
}

// A handler bound to IDOK or IDCANCEL replaces OnOK or OnCancel, so it must call EndDialog itself
// if the dialog is to close.
bool CDialog::OnCommand(int id) {
  if (DispatchNotify(id, Notify::Clicked)) return true;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  // Failed validation leaves the dialog open.
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::BeginModalState() {
  if (client_) client_->setEnabled(false);
}

void CDialog::EndModalState() {
  if (client_) client_->setEnabled(true);
}

bool CDialog::OnHelpInfo(const HELPINFO&) { return DispatchNotify(ID_HELP, Notify::Clicked); }

// ---- CAcUiDialog: editor commands

void CAcUiDialog::BeginEditorCommand() {
  QWidget* w = GetSafeHwnd();
  if (!w) return;
  QWidget* top = w->window();
  // A window already hidden is not recorded, so completing the command does not show it.
  if (top->isVisible()) {
    hiddenForEditor_.emplace_back(top);
    top->hide();
  }
}

void CAcUiDialog::CompleteEditorCommand(bool) {
  for (auto& w : hiddenForEditor_) {
    if (!w) continue;
    w->show();
    w->raise();
    w->activateWindow();
  }
  hiddenForEditor_.clear();
  ui::ResumeJournal();
}

void CAcUiDialog::CancelEditorCommand() {
  QWidget* w = GetSafeHwnd();
  CompleteEditorCommand();
  if (!w) return;
  // The top-level window's owner is ended, so a page inside a larger dialog cancels the whole
  // dialog.
  QVariant owner = w->window()->property(ui::kOwnerProperty);
  if (auto* dialog = dynamic_cast<CDialog*>(static_cast<CWnd*>(owner.value<void*>()))) {
    dialog->EndDialog(IDCANCEL);
  }
}
