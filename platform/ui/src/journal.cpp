/*
 * Plays events from a journal source against the active modal window, so that dialogs run without
 * a person. Schedule posts a Step to the event loop; Step takes one event, posts its successor and
 * only then carries the event out. Actions go through ApplyAction to an Actions object, which
 * parses the verb and works on the Qt widgets or on the framework object that owns the window. A
 * refusal comes back as text in reason, and Step reports it to the source. The globals have no
 * lock and belong to the GUI thread, like the widgets.
 */
#include "ui/journal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstring>
#include <sstream>

#include "modal.h"
#include "os/replacing_file.h"
#include "template_builder.h"
#include "widgets.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"
#include "ui/tab_dialog.h"

namespace ui {
namespace {

// Borrowed, not owned: whoever sets a source keeps it alive until another one, or null, is set.
JournalSource* g_source = nullptr;
// True while a posted Step has not yet run, so that repeated calls to Schedule leave only one
// pending.
bool g_scheduled = false;
// End events since the last action, escape or change of source; a stray command line does not
// reset it.
int g_endCount = 0;
constexpr int kEndAttemptsBeforeForce = 20;

// The property carries the pointer as void*, so it must have been stored as a CWnd*; a pointer to
// a derived class stored directly could come back wrong. A null widget or a missing property gives
// null.
CWnd* OwnerOf(const QWidget* w) {
  QVariant v = w ? w->property(kOwnerProperty) : QVariant();
  return v.isValid() ? static_cast<CWnd*>(v.value<void*>()) : nullptr;
}

// The framework dialog whose client holds `control`.
CWnd* DialogOfControl(QWidget* control) {
  // The search starts at the parent, so an owner set on the control itself does not count. The
  // nearest owner wins over those further out.
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    if (CWnd* owner = OwnerOf(w)) return owner;
  }
  return nullptr;
}

std::string Id(int id) { return std::to_string(id); }

struct Parsed {
  std::string verb;
  std::string rest;  // everything after the verb and one blank
};

// "set 1001 a b" gives the verb "set" and the rest "1001 a b". Only one blank is removed, so
// further blanks stay part of the value; without a blank the rest is empty.
Parsed Split(const std::string& text) {
  Parsed p;
  size_t blank = text.find(' ');
  p.verb = text.substr(0, blank);
  if (blank != std::string::npos) p.rest = text.substr(blank + 1);
  return p;
}

// "ID REST" -> id and rest; false when ID is no number.
bool SplitId(const std::string& text, int& id, std::string& rest) {
  // The whole word must be a decimal number: "12x" is refused, and id and rest then keep their
  // values.
  Parsed p = Split(text);
  char* end = nullptr;
  long v = std::strtol(p.verb.c_str(), &end, 10);
  if (p.verb.empty() || *end != '\0') return false;
  id = static_cast<int>(v);
  rest = p.rest;
  return true;
}

// Lives for one action on one window. It owns neither the window nor the reason text; reason is
// written only when an action is refused.
class Actions {
 public:
  Actions(QWidget* window, std::string& reason) : window_(window), reason_(reason) {}

  // The order of the checks carries meaning. Verbs that need no control come first, then message
  // boxes and file dialogs are sorted out, as they are not addressed by control ID. "menu" is
  // handled before the control lookup because its target is a QAction, not a widget. "expect" and
  // "help" come before the lock check, so they also work on disabled or hidden controls. "set 1001
  // 12.5" ends in Set with id 1001 and the text "12.5".
  bool Apply(const std::string& action) {
    Parsed p = Split(action);
    const std::string& v = p.verb;
    if (v == "answer") return Answer(p.rest);
    if (v == "file") return File(p.rest);
    if (v == "shot") return SaveWindowPicture(window_, p.rest, reason_);
    if (v == "esc") {
      CancelActiveWindow();
      return true;
    }
    if (v == "pick") return Refuse("In der Zeichnung wird gerade nichts gewählt.");
    if (qobject_cast<QMessageBox*>(window_) || qobject_cast<QFileDialog*>(window_)) {
      if (v == "button") return StandardButtonOfBox(p.rest);
      return Refuse("Ein Meldungsfenster oder Dateidialog ist offen, \"@" + v + "\" passt nicht.");
    }
    if (v == "button") return Button(p.rest);
    if (v == "tab") return Tab(p.rest);
    int id = 0;
    std::string rest;
    if (!SplitId(p.rest, id, rest)) return Refuse("\"@" + v + "\" braucht eine Steuerelement-ID.");
    if (v == "menu") return Menu(id);
    QWidget* control = detail::FindControl(window_, id);
    if (!control) return Refuse("Das Fenster hat kein Steuerelement " + Id(id) + ".");
    if (v == "expect") return Expect(control, id, rest);
    if (v == "help") return Help(control);
    // isVisibleTo asks whether the control would show if the window did, so a control on a hidden
    // tab page counts as locked.
    if (!control->isEnabled() || !control->isVisibleTo(window_)) {
      return Refuse("Das Steuerelement " + Id(id) + " ist gesperrt.");
    }
    if (v == "set") return Set(control, id, rest);
    if (v == "check") return Check(control, id, rest);
    if (v == "select") return Select(control, id, rest);
    if (v == "date") return Date(control, id, rest);
    if (v == "click") return Click(control, id);
    return Refuse("Unbekannte Aktion \"@" + v + "\".");
  }

 private:
  bool Refuse(const std::string& why) {
    reason_ = why;
    return false;
  }

  bool Set(QWidget* control, int id, const std::string& text) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    // A combo box that cannot be edited has no line edit; the null it returns is refused below.
    if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
    if (!edit) return Refuse("Das Steuerelement " + Id(id) + " ist kein Eingabefeld.");
    if (edit->isReadOnly()) return Refuse("Das Eingabefeld " + Id(id) + " ist schreibgeschützt.");
    edit->setFocus(Qt::OtherFocusReason);
    // As typed: select all, delete, then one character after the other.
    edit->selectAll();
    edit->del();
    // Each character passes the field's validator and length limit by itself, and change handlers
    // see every intermediate text, as with typing.
    for (const QChar ch : QString::fromStdString(text)) edit->insert(QString(ch));
    return true;
  }

  bool Check(QWidget* control, int id, const std::string& state) {
    auto* box = qobject_cast<QCheckBox*>(control);
    if (!box) return Refuse("Das Steuerelement " + Id(id) + " ist kein Kontrollkästchen.");
    if (state != "on" && state != "off") return Refuse("\"@check\" braucht \"on\" oder \"off\".");
    // click() is used because setChecked() would not emit clicked, which handlers may wait for. A
    // box already in the wanted state is left alone, as a click would flip it.
    if (box->isChecked() != (state == "on")) box->click();
    return true;
  }

  bool Select(QWidget* control, int id, const std::string& text) {
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo) return Refuse("Das Steuerelement " + Id(id) + " ist keine Liste.");
    QString wanted = QString::fromStdString(text);
    int index = combo->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Second try, ignoring case. With the entries "Wall" and "WALL", the text "WALL" finds the
    // second one exactly, while "wall" falls through to here and takes the first.
    if (index < 0) index = combo->findText(wanted, Qt::MatchFixedString);
    if (index < 0) return Refuse("Die Liste " + Id(id) + " hat keinen Eintrag \"" + text + "\".");
    combo->setCurrentIndex(index);
    // setCurrentIndex never emits activated, the signal for a user's choice. It is sent by hand,
    // also when the entry was already current.
    emit combo->activated(index);
    return true;
  }

  bool Date(QWidget* control, int id, const std::string& text) {
    auto* picker = qobject_cast<QDateTimeEdit*>(control);
    if (!picker) return Refuse("Das Steuerelement " + Id(id) + " ist keine Datumsauswahl.");
    // A day that does not exist, such as 31.02.2024, gives an invalid date and is refused.
    QDate date = QDate::fromString(QString::fromStdString(text), "dd.MM.yyyy");
    if (!date.isValid()) return Refuse("\"" + text + "\" ist kein Datum der Form TT.MM.JJJJ.");
    // Only the day changes; the picker keeps its time of day.
    picker->setDateTime(QDateTime(date, picker->dateTime().time()));
    return true;
  }

  bool Click(QWidget* control, int id) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button) return Refuse("Das Steuerelement " + Id(id) + " ist keine Schaltfläche.");
    // Runs the handlers before it returns. If one opens a modal dialog, this call comes back only
    // after that dialog has closed.
    button->click();
    return true;
  }

  bool Tab(const std::string& text) {
    // A tab dialog names its own tab control; other windows use the first QTabWidget found below
    // them. The index counts from 0, so three tabs accept 0 to 2.
    auto* main = dynamic_cast<CAcUiTabMainDialog*>(OwnerOf(window_));
    QTabWidget* tabs = main && main->GetTabControl()
                           ? qobject_cast<QTabWidget*>(main->GetTabControl()->GetSafeHwnd())
                           : window_->findChild<QTabWidget*>();
    if (!tabs) return Refuse("Das Fenster hat keine Registerkarten.");
    bool ok = false;
    int index = QString::fromStdString(text).toInt(&ok);
    if (!ok || index < 0 || index >= tabs->count()) {
      return Refuse("Es gibt keine Registerkarte " + text + ".");
    }
    tabs->setCurrentIndex(index);
    return true;
  }

  bool Menu(int id) {
    // Searches the actions at any depth. The first one with the ID decides, even when it is
    // disabled.
    for (QAction* action : window_->findChildren<QAction*>()) {
      if (action->property(kControlIdProperty).toInt() != id) continue;
      if (!action->isEnabled()) return Refuse("Der Menübefehl " + Id(id) + " ist gesperrt.");
      action->trigger();
      return true;
    }
    return Refuse("Das Fenster hat keinen Menübefehl " + Id(id) + ".");
  }

  bool Help(QWidget* control) {
    // Asks for help at the control's centre in screen coordinates, as if the user had pointed
    // there: a control of 80 by 20 gives its local point (40, 10).
    detail::RequestHelp(DialogOfControl(control), control,
                        control->mapToGlobal(QPoint(control->width() / 2, control->height() / 2)));
    return true;
  }

  // The order of the casts matters. A check box is also a QAbstractButton, so it must be tested
  // first to report its state instead of its label. A radio button has no case of its own and
  // reports its label. In the same way ShownPosition() goes before the plain value() of a
  // QProgressBar. Whatever matches no case shows its window text.
  static std::string Shown(QWidget* control) {
    if (auto* e = qobject_cast<QLineEdit*>(control)) return e->text().toStdString();
    if (auto* c = qobject_cast<QCheckBox*>(control)) return c->isChecked() ? "on" : "off";
    if (auto* b = qobject_cast<QAbstractButton*>(control)) return b->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(control)) return l->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(control)) return c->currentText().toStdString();
    if (auto* d = qobject_cast<QDateTimeEdit*>(control)) {
      return d->date().toString("dd.MM.yyyy").toStdString();
    }
    if (auto* p = dynamic_cast<detail::ProgressBar*>(control)) {
      return std::to_string(p->ShownPosition());
    }
    if (auto* p = qobject_cast<QProgressBar*>(control)) return std::to_string(p->value());
    if (auto* t = qobject_cast<QTabWidget*>(control)) return std::to_string(t->currentIndex());
    return CWnd::FromHandle(control)->GetWindowText();
  }

  // Compares text, not numbers: "1,0" does not match "1,00".
  bool Expect(QWidget* control, int id, const std::string& text) {
    std::string shown = Shown(control);
    if (shown == text) return true;
    return Refuse("Das Steuerelement " + Id(id) + " zeigt \"" + shown + "\", erwartet war \"" +
                  text + "\".");
  }

  // A property sheet takes its buttons through PressButton. For a dialog the name becomes a
  // command ID, and a button with that ID is clicked if there is one. Without such a button the
  // command goes straight to OnCommand, so a dialog that shows no Cancel button can still be
  // cancelled.
  bool Button(const std::string& name) {
    CWnd* owner = OwnerOf(window_);
    if (auto* sheet = dynamic_cast<CPropertySheetEx*>(owner)) return SheetButton(sheet, name);
    auto* dialog = dynamic_cast<CDialog*>(owner);
    if (!dialog) return Refuse("Das aktive Fenster gehört nicht zum Dialogsystem.");
    int id = name == "ok" ? IDOK : name == "cancel" ? IDCANCEL : name == "help" ? IDHELP : 0;
    if (id == 0) return Refuse("Ein Dialog hat keine Schaltfläche \"" + name + "\".");
    if (QWidget* w = detail::FindControl(window_, id); auto* b = qobject_cast<QAbstractButton*>(w)) {
      // A locked button ends the action here; going on to OnCommand would run a command that the
      // dialog has disabled.
      if (!b->isEnabled() || !b->isVisibleTo(window_)) return Refuse("Die Schaltfläche \"" + name + "\" ist gesperrt.");
      b->click();
      return true;
    }
    if (id == IDHELP) id = ID_HELP;
    if (!dialog->OnCommand(id)) return Refuse("Der Dialog kennt den Befehl \"" + name + "\" nicht.");
    return true;
  }

  bool SheetButton(CPropertySheetEx* sheet, const std::string& name) {
    int button = name == "next" ? PSBTN_NEXT : name == "back" ? PSBTN_BACK
               : name == "finish" ? PSBTN_FINISH : name == "cancel" ? PSBTN_CANCEL
               : name == "help" ? PSBTN_HELP : -1;
    // -1 marks an unknown name, so a button constant of 0 remains usable. "ok" is not among the
    // names and is refused.
    if (button < 0) return Refuse("Ein Assistent hat keine Schaltfläche \"" + name + "\".");
    if (!sheet->PressButton(button)) return Refuse("Die Schaltfläche \"" + name + "\" ist gesperrt.");
    return true;
  }

  // For a message box "@button yes" does the same as "@answer yes"; a file dialog accepts only
  // "cancel" this way.
  bool StandardButtonOfBox(const std::string& name) {
    if (qobject_cast<QFileDialog*>(window_)) {
      if (name == "cancel") return File("cancel");
      return Refuse("Im Dateidialog gilt \"@file PFAD\" oder \"@file cancel\".");
    }
    return Answer(name);
  }

  bool Answer(const std::string& name) {
    auto* box = qobject_cast<QMessageBox*>(window_);
    if (!box) return Refuse("Es ist kein Meldungsfenster offen.");
    QMessageBox::StandardButton wanted = name == "yes" ? QMessageBox::Yes
                                       : name == "no" ? QMessageBox::No
                                       : name == "ok" ? QMessageBox::Ok
                                       : name == "cancel" ? QMessageBox::Cancel
                                                          : QMessageBox::NoButton;
    // button() returns null when the box lacks the wanted button, so "cancel" on a box with only
    // Yes and No is refused like an unknown name.
    QAbstractButton* button = wanted == QMessageBox::NoButton ? nullptr : box->button(wanted);
    if (!button) return Refuse("Das Meldungsfenster hat keine Schaltfläche \"" + name + "\".");
    button->click();
    return true;
  }

  // A relative path counts from the current directory: in /work, "out/a.dwg" opens the folder
  // /work/out and enters a.dwg. True means the name was entered, not that the dialog has closed.
  // If accept() opens the overwrite question, the next journal event has to answer it. The cast to
  // QDialog is needed because accept() is protected in QFileDialog; being virtual, it still runs
  // that class's version.
  bool File(const std::string& answer) {
    auto* files = qobject_cast<QFileDialog*>(window_);
    if (!files) return Refuse("Es ist kein Dateidialog offen.");
    if (answer == "cancel") {
      files->reject();
      return true;
    }
    if (answer.empty()) return Refuse("\"@file\" braucht einen Pfad.");
    QString path = QFileInfo(QString::fromStdString(answer)).absoluteFilePath();
    files->setDirectory(QFileInfo(path).absolutePath());
    files->selectFile(QFileInfo(path).fileName());
    // selectFile leaves the name field alone while it has the focus, as it has in a shown
    // dialog of the window host: the name is typed there as a person would.
    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      name->setText(QFileInfo(path).fileName());
    }
    // As a person's Enter: the dialog's own checks run (and its overwrite question); a
    // name it does not take leaves it open.
    static_cast<QDialog*>(files)->accept();
    return true;
  }

  QWidget* window_;
  std::string& reason_;
};

void Step();

// The zero timer fires in whichever event loop runs next, including the inner loop of a dialog
// about to open. Without a source, or when the source is no journal, nothing is posted.
void Schedule() {
  if (!g_source || !g_source->IsJournal() || g_scheduled) return;
  g_scheduled = true;
  QTimer::singleShot(0, qApp, Step);
}

// Ends the window without going through reject() or a close event, either of which a dialog can
// turn down. A window that is no dialog is hidden for the same reason.
void ForceClose(QWidget* window) {
  if (auto* dialog = dynamic_cast<CDialog*>(OwnerOf(window))) return dialog->EndDialog(IDCANCEL);
  if (auto* sheet = dynamic_cast<CPropertySheetEx*>(OwnerOf(window))) return sheet->EndDialog(IDCANCEL);
  if (auto* d = qobject_cast<QDialog*>(window)) return d->done(QDialog::Rejected);
  window->hide();
}

// Without a visible modal window no event is taken and no further step is posted: the input stays
// with the source, and the chain rests until ResumeJournal or SetJournalSource starts it again.
void Step() {
  g_scheduled = false;
  if (!g_source) return;
  detail::FlushPosted();
  QWidget* window = ActiveWindow();
  if (!window) return;
  JournalEvent event = g_source->Next();
  // Has to come before the event is carried out. A click that opens a nested dialog does not
  // return until that dialog closes, and only a step already posted can drive it.
  Schedule();  // a window opened by this event pulls the next one
  switch (event.kind) {
    case JournalEvent::Action: {
      g_endCount = 0;
      std::string reason;
      if (!ApplyAction(event.text, reason)) g_source->Fail(event, reason);
      break;
    }
    case JournalEvent::Escape:
      g_endCount = 0;
      CancelActiveWindow();
      break;
    case JournalEvent::Line:
      // The line is used up and reported, not kept for the command line; the window stays open.
      g_source->Fail(event, "Eine Eingabe für die Befehlszeile, während ein Fenster offen ist.");
      break;
    case JournalEvent::End:
      // The first 20 End events cancel the window politely, which it may refuse; the 21st forces
      // it shut. The count is not reset by that, so further End events force at once.
      if (++g_endCount > kEndAttemptsBeforeForce) {
        ForceClose(window);
      } else {
        CancelActiveWindow();
      }
      break;
  }
}

}  // namespace

// Null stops the journal: a Step still pending finds no source and returns. With a new source, the
// pending Step simply reads from that one.
void SetJournalSource(JournalSource* source) {
  g_source = source;
  g_endCount = 0;
  Schedule();
}

JournalSource* CurrentJournalSource() { return g_source; }

// To be called just before a modal loop starts, as CFileDialog::DoModal does.
void ResumeJournal() { Schedule(); }

// Only modal windows count, so a help window without modality never receives journal actions.
QWidget* ActiveWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() ? modal : nullptr;
}

// reason is set only on failure. The action may have closed or destroyed the window, so the
// pointer is not used again after Apply.
bool ApplyAction(const std::string& action, std::string& reason) {
  detail::FlushPosted();
  QWidget* window = ActiveWindow();
  if (!window) {
    reason = "kein Fenster offen";
    return false;
  }
  Actions actions(window, reason);
  bool ok = actions.Apply(action);
  detail::FlushPosted();
  return ok;
}

void CancelActiveWindow() {
  QWidget* window = ActiveWindow();
  if (!window) return;
  if (auto* box = qobject_cast<QMessageBox*>(window)) {
    // Clicking the escape button makes the box return that button's answer. A box without one goes
    // on to reject() below.
    if (QAbstractButton* escape = box->escapeButton()) return escape->click();
  }
  // reject() is virtual: a DialogWindow passes it to its owner as IDCANCEL, so the window may
  // still be open afterwards.
  if (auto* dialog = qobject_cast<QDialog*>(window)) return dialog->reject();
  window->close();
}

// Checks name, format and folder first, then encodes the picture in memory and only then opens the
// output. A picture that cannot be encoded therefore never touches a file already there.
bool SaveWindowPicture(QWidget* window, const std::string& path, std::string& reason) {
  if (!window) {
    reason = "kein Fenster offen";
    return false;
  }
  if (path.empty()) {
    reason = "\"@shot\" braucht einen Dateinamen.";
    return false;
  }
  const std::string cannot = "Das Bild " + path + " kann nicht gespeichert werden: ";
  const QFileInfo file(QString::fromStdString(path));
  // The picture is written in the format its extension names; a name that names none is
  // refused rather than given data of another format.
  const QByteArray format = file.suffix().toLower().toLatin1();
  // "plan.PNG" was lowered to "png" above to match the names Qt lists; "plan" has no suffix and is
  // refused.
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
    reason = cannot + "die Dateiendung \"" + file.suffix().toStdString() +
             "\" nennt kein Bildformat (zum Beispiel .png, .jpg, .bmp).";
    return false;
  }
  // As every writer: into an existing folder only.
  const QFileInfo folder(file.absolutePath());
  if (!folder.isDir()) {
    reason = cannot + "der Ordner " + folder.filePath().toStdString() + " existiert nicht.";
    return false;
  }
  detail::FlushPosted();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // grab() renders the widget itself instead of copying the screen, so it also works when no
  // display shows the window.
  if (!window->grab().save(&buffer, format.constData())) {
    reason = cannot + "das Bild lässt sich nicht als " + format.toStdString() + " schreiben.";
    return false;
  }
  os::ReplacingFile out(path);
  // Both steps must succeed; whichever fails, the system's error text completes the message.
  if (!out.Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) ||
      !out.Commit()) {
    reason = cannot + std::strerror(out.error()) + ".";
    return false;
  }
  return true;
}

}  // namespace ui
