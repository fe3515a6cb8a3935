// Dialogs from a test resource script: controls, data exchange both ways, validation,
// notifications, message boxes, the file dialog, help popups, editor commands and journal
// actions, all on real widgets.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ui/controls.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/dialog_units.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/resources.h"
#include "temp_folder.h"
#include "ui_test_support.h"

using uitest::Script;
using uitest::ScriptScope;

namespace {

// Registered while the globals are initialised, hence before RUN_ALL_TESTS, which sets the
// environment up ahead of the first test. GoogleTest owns the object and deletes it.
auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new uitest::QtEnvironment);

// Paints its label in red and remembers that it did.
class RedLabel : public CStatic {
 public:
  // Counts its runs, so a test can tell that the override was reached through the real widget.
  bool OnPaint(QPainter& p) override {
    p.setPen(Qt::red);
    p.drawText(GetClientRect(), Qt::AlignLeft, QString::fromStdString(GetWindowText()));
    ++paints;
    return true;
  }
  // Runs each time the object is attached to a control, so a dialog shown twice counts two.
  void PreSubclassWindow() override { ++attached; }
  int paints = 0;
  int attached = 0;
};

// The dialog most tests run, built on template 100. The handlers only count or store results, and
// DoDataExchange moves the fields to the controls and back. The starting values are valid (two
// characters of at most 4, 7 within 1 to 254), so a test that presses OK untouched gets through
// validation.
class TestDialog : public CAcUiDialog {
 public:
  TestDialog() : CAcUiDialog(100) {
    BindNotify(1010, Notify::EditChange, [this] { ++editChanges; });
    BindNotify(1004, Notify::SelChange, [this] { ++selChanges; });
    BindCommand(1003, [this] { ++checkClicks; });
    // Opens a message box from within a running dialog; the answer lands in a field where the test
    // can read it after both have closed.
    BindCommand(1006, [this] {
      answer = MessageBoxFor(this, "Weiter?", "Test", MB_YESNO | MB_ICONQUESTION);
    });
  }

  // The entries go in before the base class runs, which in the MFC scheme moves the fields into
  // the controls: "DREI" can be selected only once the list holds it. The entries are added
  // unsorted and in lower case on purpose, to show the sorting and upper-casing of the control.
  bool OnInitDialog() override {
    combo().AddString("zwei");
    combo().AddString("eins");
    combo().AddString("drei");
    ++inits;
    return CAcUiDialog::OnInitDialog();
  }

  // Runs in both directions, filling the controls or reading them, as pDX says. Each DDV check has
  // to follow the DDX of its own control directly, because a failed check puts the focus on the
  // control exchanged last. The check sees the field after it was taken, so a number out of range
  // is already stored when the message appears.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 1012, label);
    DDX_Text(pDX, 1001, name);
    DDV_MaxChars(pDX, name, 4);
    DDX_Text(pDX, 1002, count);
    DDV_MinMaxInt(pDX, count, 1, 254);
    DDX_Check(pDX, 1003, flag);
    DDX_CBString(pDX, 1004, choice);
    DDX_CBString(pDX, 1005, sheet);
    DDX_DateTimeCtrl(pDX, 1007, date);
    DDX_Text(pDX, 1010, free);
  }

  // Valid only while the dialog has its window; without one there is no control to find and the
  // result must not be dereferenced.
  CComboBox& combo() { return *dynamic_cast<CComboBox*>(GetDlgItem(1004)); }

  std::string name = "AB";
  int32_t count = 7;
  int32_t flag = 1;
  std::string choice = "DREI";
  std::string sheet = "Blatt";
  // Seconds since the epoch: 31536000, the start of 1971 in UTC.
  int32_t date = 86400 * 365;
  std::string free;
  RedLabel label;
  int inits = 0, editChanges = 0, selChanges = 0, checkClicks = 0;
  int answer = 0;
};

// The widget of control `id` in `window` as a T. It is null when the window belongs to no CWnd,
// the control does not exist or its widget is of another class; the tests dereference it directly
// and so rely on the template's control kinds.
template <class T>
T* Control(QWidget* window, int id) {
  CWnd* wnd = CWnd::FromHandle(window);
  return qobject_cast<T*>(wnd ? wnd->GetDlgItemWidget(id) : nullptr);
}

// ---- resource scripts and dialog units

TEST(ResourceScript, ReadsTemplatesWithTheirControls) {
  uitest::TestResources();
  const ui::DialogTemplate* d = ui::FindDialogTemplate(100);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption.value_or(""), "Testdialog");
  EXPECT_EQ(d->cx, 240);
  const ui::ControlTemplate* edit = d->Control(1001);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->kind, ui::ControlKind::Edit);
  EXPECT_TRUE(edit->style & ui::style::ES_UPPERCASE);
  EXPECT_TRUE(edit->style & ui::style::WS_BORDER);  // an EDITTEXT's default
  EXPECT_EQ(d->Control(1003)->kind, ui::ControlKind::CheckBox);
  // The low two bits hold one of several kinds, not separate flags. CBS_DROPDOWNLIST (3) includes
  // the bit of CBS_DROPDOWN (2), so a plain bit test could not tell the two apart; they have to be
  // masked and compared.
  EXPECT_EQ(d->Control(1004)->style & 0x3, ui::style::CBS_DROPDOWNLIST);
  EXPECT_EQ(d->Control(1005)->style & 0x3, ui::style::CBS_DROPDOWN);
  EXPECT_EQ(d->Control(1007)->kind, ui::ControlKind::DatePicker);
  EXPECT_EQ(d->Control(1008)->kind, ui::ControlKind::ProgressBar);
  // Button kinds are a number in the low bits as well, hence the mask before the comparison.
  EXPECT_EQ(d->Control(IDOK)->style & ui::style::BS_TYPEMASK, ui::style::BS_DEFPUSHBUTTON);
  EXPECT_EQ(ui::LoadResourceString(501).value_or(""), "Untertitel\nzweite Zeile");
  const ui::MenuTemplate* menu = ui::FindMenuTemplate(129);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 1u);
  ASSERT_EQ(menu->items[0].children.size(), 3u);
  // A separator counts as an item of its own, so it shifts the index of the command behind it.
  EXPECT_TRUE(menu->items[0].children[1].separator);
  EXPECT_EQ(menu->items[0].children[2].commandId, IDOK);
}

// A bitmap is the picture its file holds, whatever the file's name says.
TEST(ResourceScript, BitmapsAreReadWhateverTheirNameSays) {
  TempFolder folder;
  QImage picture(7, 5, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setPixel(2, 3, qRgb(200, 10, 30));
  const struct Case {
    const char* file;
    const char* format;  // what the file holds
  } cases[] = {{"a.bmp", "BMP"}, {"b.png", "PNG"}, {"c.bmp", "PNG"}, {"d.png", "BMP"},
               {"e.bild", "BMP"}, {"F.BMP", "BMP"}};
  std::string script;
  int id = 1;
  for (const Case& c : cases) {
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.File(c.file)), c.format));
    script += std::to_string(id++) + " BITMAP \"" + c.file + "\"\n";
  }
  std::string error;
  const ui::ModuleHandle module = ui::RegisterResourceText(script, folder.Path(), error);
  ASSERT_TRUE(error.empty()) << error;
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QImage read = ui::LoadResourceImage(id++, module);
    ASSERT_EQ(read.size(), picture.size());
    EXPECT_EQ(read.pixel(2, 3), picture.pixel(2, 3));
    EXPECT_EQ(read.pixel(0, 0), picture.pixel(0, 0));
  }
  EXPECT_TRUE(ui::LoadResourceImage(id, module).isNull());
  ui::UnregisterResourceModule(module);
}

TEST(ResourceScript, RejectsMalformedScriptsNamingTheLine) {
  struct Case {
    const char* script;
    const char* line;
  } cases[] = {
      {"1 DIALOGEX 0,0,10,10\nSTYLE WS_NOSUCH\nBEGIN\nEND\n", "2:"},
      {"1 DIALOGEX 0,0,10,10\nBEGIN\n  EDITTEXT 5, 1, 2, 3\nEND\n", "4:"},
      {"1 DIALOGEX 0,0,10,10\nBEGIN\n  LTEXT \"offen, 5, 1, 2, 3, 4\nEND\n", "3:"},
      {"1 DIALOGEX 0,0,10,10\nBEGIN\n  CONTROL \"\", 5, \"Unbekannt\", 0, 1, 2, 3, 4\nEND\n", "3:"},
      {"STRINGTABLE\nBEGIN\n  7 \"sieben\"\n", "4:"},
      {"1 DIALOGEX 0,0,10,10\nBEGIN\nEND\n1 DIALOGEX 0,0,10,10\nBEGIN\nEND\n", ":"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ui::ParseResourceScript(c.script, error)) << c.script;
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
  }
  // Popups nested a hundred thousand deep: refused at the sixteenth level (line 33), before
  // the walk runs out of stack.
  std::string nested = "1 MENU\nBEGIN\n";
  for (int i = 0; i < 100000; ++i) nested += "POPUP \"a\"\nBEGIN\n";
  std::string error;
  EXPECT_FALSE(ui::ParseResourceScript(nested, error));
  EXPECT_NE(error.find("33: menu nested deeper than 16 levels"), std::string::npos) << error;
}

TEST(DialogUnits, DialogFontHasTheOriginalBaseUnits) {
  QFont font = ui::DialogFont("MS Sans Serif", 8);
  // QFontInfo names the font really used, not the one asked for. Where this font is not installed
  // the test fails here, before the measures that depend on it.
  EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans Condensed");
  ui::BaseUnits units = ui::ComputeBaseUnits(font);
  EXPECT_EQ(units.x, 6);
  EXPECT_EQ(units.y, 13);
  // Rounded like the original platform: 12 * 13 / 8 = 19.5 gives 20.
  EXPECT_EQ(ui::DluToPixels(10, 10, 60, 12, units), QRect(15, 16, 90, 20));
  // Halves are rounded away from zero on the negative side too: -1.5 gives -2, where integer
  // division would give -1.
  EXPECT_EQ(ui::MulDiv(-3, 1, 2), -2);
}

TEST(Dialog, PlacesControlsFromDialogUnits) {
  uitest::TestResources();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  QWidget* edit = dialog.GetDlgItemWidget(1001);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->geometry(), QRect(15, 16, 90, 20));
  // 240 units wide gives 240 * 6 / 4 = 360 pixels; 260 pixels high correspond to 160 units.
  EXPECT_EQ(dialog.ClientWidget()->size(), QSize(360, 260));
  EXPECT_EQ(dialog.GetWindowText(), "Testdialog");
  EXPECT_FALSE(dialog.IsWindowVisible());  // modeless and never shown
  // Create already runs OnInitDialog, so the controls are filled without the dialog being shown.
  EXPECT_EQ(dialog.inits, 1);
}

// ---- data exchange

TEST(Dialog, ShowsFieldsAndTakesEditsBackOnOk) {
  uitest::TestResources();
  TestDialog dialog;
  // Falls at 22:13:20 UTC, so a time of day lost in the exchange shows; at midnight it would not.
  dialog.date = 1700000000;
  Script script;
  // The steps run one after the other while DoModal waits below, first checking what the fields
  // put into the controls, then changing each of them. The 42 is entered with blanks around it and
  // must still be read as a number.
  script.Then([&](QWidget* w) {
          ASSERT_NE(w, nullptr);
          EXPECT_EQ(Control<QLineEdit>(w, 1001)->text(), "AB");
          EXPECT_EQ(Control<QLineEdit>(w, 1002)->text(), "7");
          EXPECT_TRUE(Control<QCheckBox>(w, 1003)->isChecked());
          EXPECT_EQ(Control<QComboBox>(w, 1004)->currentText(), "DREI");
          EXPECT_EQ(Control<QComboBox>(w, 1005)->currentText(), "Blatt");
          EXPECT_EQ(Control<QDateTimeEdit>(w, 1007)->dateTime().toSecsSinceEpoch(), 1700000000);
          // The sorted, upper-casing list: entries in order, upper case.
          EXPECT_EQ(Control<QComboBox>(w, 1004)->itemText(0), "DREI");
          EXPECT_EQ(Control<QComboBox>(w, 1004)->itemText(2), "ZWEI");
        })
      .Do("set 1001 xy")
      .Do("set 1002  42 ")
      .Do("check 1003 off")
      .Do("select 1004 EINS")
      .Do("set 1005 Stückliste")
      .Do("date 1007 24.12.2026")
      .Do("expect 1001 XY")
      .Do("button ok");
  // The script has to be in place before DoModal, which returns only after a step has closed the
  // dialog.
  ScriptScope scope(script);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The message after << is built only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(dialog.name, "XY");
  EXPECT_EQ(dialog.count, 42);
  EXPECT_EQ(dialog.flag, 0);
  EXPECT_EQ(dialog.choice, "EINS");
  EXPECT_EQ(dialog.sheet, "Stückliste");
  // Both this and the comparison below convert to local time, so the result does not depend on the
  // time zone of the machine.
  QDateTime picked = QDateTime::fromSecsSinceEpoch(dialog.date);
  EXPECT_EQ(picked.date(), QDate(2026, 12, 24));
  // The time of day the picker held stays.
  EXPECT_EQ(picked.time(), QDateTime::fromSecsSinceEpoch(1700000000).time());
  EXPECT_EQ(dialog.checkClicks, 1);
  // Only the step that picks "EINS" counts; filling the list and selecting "DREI" at the start
  // must not notify.
  EXPECT_EQ(dialog.selChanges, 1);
}

TEST(Dialog, EachValidationFailureShowsItsMessageAndFocusesTheControl) {
  // The number with eleven digits is an integer but does not fit into 32 bits, and gets the
  // message for a text that is no integer rather than the one for the range. 0 and 255 lie just
  // outside the range at either end.
  struct Case {
    int id;
    const char* input;
    std::string message;
  } cases[] = {
      {1001, "", ""},  // placeholder replaced below for the length case
      {1002, "abc", ui::MessageNotAnInteger()},
      {1002, "12x", ui::MessageNotAnInteger()},
      {1002, "99999999999", ui::MessageNotAnInteger()},
      {1002, "0", ui::MessageIntegerRange(1, 254)},
      {1002, "255", ui::MessageIntegerRange(1, 254)},
  };
  cases[0] = {1001, "", ui::MessageMaxChars(4)};
  for (const auto& c : cases) {
    uitest::TestResources();
    TestDialog dialog;
    if (c.id == 1001) dialog.name = "LANGER";  // set by the program: shown whole
    std::string shownMessage;
    int focusedId = 0;
    Script script;
    // The text that is too long cannot be entered by a step, since typing stops at the limit; it
    // comes from the field instead, and pressing OK is enough to fail.
    if (c.id != 1001) script.Do("set " + std::to_string(c.id) + " " + c.input);
    // The failed OK leaves the dialog open: the next window is the message box, after its answer
    // the dialog is active again with the focus on the wrong field, and Cancel ends it.
    script.Do("button ok")
        .Then([&](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          ASSERT_NE(box, nullptr) << "no message for " << c.input;
          shownMessage = box->text().toStdString();
        })
        .Do("answer ok")
        .Then([&](QWidget* w) {
          QWidget* focused = w ? w->focusWidget() : nullptr;
          // The widget carries its control number as a property, which leads back from the focused
          // widget to the number in the case.
          if (focused) focusedId = focused->property(ui::kControlIdProperty).toInt();
        })
        .Do("button cancel");
    ScriptScope scope(script);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.input;
    EXPECT_TRUE(script.failures.empty()) << script.failures.front();
    EXPECT_EQ(shownMessage, c.message) << c.input;
    EXPECT_EQ(focusedId, c.id) << c.input;
    // A text that is no integer leaves the field; a range check runs on the taken value.
    int32_t expectedCount = c.message == ui::MessageIntegerRange(1, 254) ? std::stoi(c.input) : 7;
    EXPECT_EQ(dialog.count, expectedCount) << c.input;
  }
}

TEST(Dialog, TypingObeysLimitAndUpperCaseWhileProgramTextIsKeptWhole) {
  uitest::TestResources();
  TestDialog dialog;
  dialog.name = "LANGER";
  Script script;
  // The limit of 4 applies to typing alone: the six letters set by the program stay whole, while
  // typed "abcdef" ends as "ABCD", which then passes the length check on OK.
  script.Do("expect 1001 LANGER")
      .Do("set 1001 abcdef")
      .Do("expect 1001 ABCD")
      .Do("button ok");
  ScriptScope scope(script);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Prints every failure, not just the first.
  EXPECT_TRUE(script.failures.empty()) << ::testing::PrintToString(script.failures);
  EXPECT_EQ(dialog.name, "ABCD");
}

TEST(Dialog, EditNotificationsComeFromTheUserNotFromFilling) {
  uitest::TestResources();
  TestDialog dialog;
  // Stays at -1 if the step never runs, so a skipped step cannot pass for a correct count.
  int changesAfterRefill = -1;
  Script script;
  script.Do("set 1010 abc")
      .Then([&](QWidget*) {
        // Changes the field and pushes it into the control from code, which must look different to
        // the handler than a user's typing.
        dialog.free = "neu";
        dialog.UpdateData(false);
        changesAfterRefill = dialog.editChanges;
      })
      .Do("expect 1010 neu")
      .Do("button cancel");
  ScriptScope scope(script);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(changesAfterRefill, 3);  // one per typed character, none for the refill
  EXPECT_EQ(dialog.free, "neu");     // Cancel takes nothing back
}

TEST(Dialog, SubclassedControlPaintsItselfAndWindowsAreMadeAnew) {
  uitest::TestResources();
  TestDialog dialog;
  QWidget* firstWindow = nullptr;
  // The same dialog object runs twice. Each run makes new widgets, so the label has to let go of
  // the old one and attach to the new one.
  for (int showing = 0; showing < 2; ++showing) {
    Script script;
    script.Then([&](QWidget* w) {
            if (!firstWindow) firstWindow = w;
            else EXPECT_NE(w, firstWindow);
            // Renders the widget at once, so the override runs without waiting for a paint event
            // from the event loop.
            dialog.label.GetSafeHwnd()->grab();
            // The lookup must return the member that DDX_Control attached, not a second wrapper
            // for the same control.
            EXPECT_EQ(dialog.GetDlgItem(1012), &dialog.label);
          })
        .Do("button ok");
    ScriptScope scope(script);
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  EXPECT_EQ(dialog.inits, 2);
  EXPECT_EQ(dialog.label.attached, 2);
  EXPECT_GE(dialog.label.paints, 2);
  // The label object outlives the window and must know that its widget is gone.
  EXPECT_FALSE(dialog.label.IsWindow());
}

TEST(Dialog, JournalLinesThatCannotApplyAreRefused) {
  // One line that does not fit this dialog, and a part of the reason it has to give: a number no
  // control has, a control of the wrong kind, a missing list entry, a day that does not exist, a
  // wrong expectation, an answer without a message box, an unknown action.
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"set 4711 x", "kein Steuerelement 4711"},
      {"check 1001 on", "kein Kontrollkästchen"},
      {"select 1004 VIER", "keinen Eintrag"},
      {"date 1007 31.02.2026", "kein Datum"},
      {"click 1001", "keine Schaltfläche"},
      {"expect 1001 ZZ", "erwartet war"},
      {"button next", "keine Schaltfläche"},
      {"answer yes", "kein Meldungsfenster"},
      {"menu 40001", "keinen Menübefehl"},
      {"tab 1", "keine Registerkarten"},
      {"frobnicate 1", "Unbekannte Aktion"},
  };
  for (const auto& c : cases) {
    uitest::TestResources();
    TestDialog dialog;
    Script script;
    script.Do(c.line);
    ScriptScope scope(script);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.line;  // the end of the journal cancels
    // Exactly one failure per line, and the run ends in order. ASSERT, because the first element
    // is read next.
    ASSERT_EQ(script.failures.size(), 1u) << c.line;
    EXPECT_NE(script.failures[0].find(c.reason), std::string::npos) << script.failures[0];
  }
}

TEST(Dialog, EscapeCancelsAndEnterPressesTheDefaultButton) {
  uitest::TestResources();
  {
    TestDialog dialog;
    Script script;
    script.Do("esc");
    ScriptScope scope(script);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  {
    TestDialog dialog;
    Script script;
    script.Then([](QWidget* w) {
      // Sent to the dialog window itself and not to a button, so OK can come only from the default
      // button.
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(w, &enter);
    });
    ScriptScope scope(script);
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
}

// The picture has the format its name says; a name that says none, or a folder that does not
// exist, is refused and nothing is written.
TEST(Dialog, PictureOfTheActiveWindow) {
  // The ending is matched without regard to case, and .JPG is read back as "jpeg". In the refused
  // cases the reason is a part of the expected message.
  const struct {
    const char* name;
    const char* format;  // as the image library reads it back; nullptr: refused
    const char* reason;
  } cases[] = {
      {"dialog.png", "png", nullptr},
      {"dialog.JPG", "jpeg", nullptr},
      {"dialog.bmp", "bmp", nullptr},
      {"fehlt/dialog.png", nullptr, "existiert nicht"},
      {"dialog.xyz", nullptr, "kein Bildformat"},
      {"dialog", nullptr, "kein Bildformat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uitest::TestResources();
    QTemporaryDir dir;
    const QString file = dir.filePath(c.name);
    TestDialog dialog;
    Script script;
    script.Do("shot " + file.toStdString()).Do("button ok");
    ScriptScope scope(script);
    dialog.DoModal();
    if (c.format == nullptr) {
      ASSERT_EQ(script.failures.size(), 1u);
      EXPECT_NE(script.failures[0].find(c.reason), std::string::npos) << script.failures[0];
      // The whole folder has to be empty, so a partly written file would be noticed as well.
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
      continue;
    }
    EXPECT_TRUE(script.failures.empty()) << script.failures.front();
    QImageReader reader(file);
    EXPECT_EQ(reader.format().toStdString(), c.format);
    // The picture has the size of the dialog's client area.
    EXPECT_EQ(reader.read().size(), QSize(360, 260));
  }
}

TEST(Dialog, EditorCommandHidesTheDialogWhileThePickRuns) {
  uitest::TestResources();
  TestDialog dialog;
  bool hiddenDuringPick = false, shownAfter = false;
  // The command runs inside DoModal, and hiding the window must not end that loop. The two calls
  // belong together: the dialog stays hidden until the second one.
  dialog.BindCommand(1011, [&] {
    dialog.BeginEditorCommand();
    // With the only dialog hidden there must be no active window either, or a step could act on a
    // dialog the user cannot see.
    hiddenDuringPick = !dialog.GetSafeHwnd()->isVisible() && ui::ActiveWindow() == nullptr;
    dialog.CompleteEditorCommand();
    shownAfter = dialog.GetSafeHwnd()->isVisible();
  });
  Script script;
  script.Do("click 1011").Do("button ok");
  ScriptScope scope(script);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_TRUE(hiddenDuringPick);
  EXPECT_TRUE(shownAfter);
}

TEST(Dialog, ARunningDialogCannotBeRunAgain) {
  uitest::TestResources();
  TestDialog dialog;
  int nested = 0;
  // Runs the same object from its own handler. The call has to return -1 at once; the step after
  // it checks that the outer dialog still holds its text and can be closed normally.
  dialog.BindCommand(1011, [&] { nested = dialog.DoModal(); });
  Script script;
  script.Do("click 1011").Do("expect 1001 AB").Do("button ok");
  ScriptScope scope(script);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(nested, -1);
}

TEST(Dialog, MissingTemplateGivesMinusOne) {
  uitest::TestResources();
  // No template has this number. The -1 differs from IDOK and IDCANCEL, so a caller can tell a
  // dialog that never opened from a cancelled one.
  CDialog dialog(4711);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(dialog.Create());
}

// ---- controls

TEST(Controls, EditSelectionAndCaret) {
  uitest::TestResources();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  auto* edit = dynamic_cast<CEdit*>(dialog.GetDlgItem(1010));
  ASSERT_NE(edit, nullptr);
  // 21 characters, so 21 is the position behind the last one.
  edit->SetWindowText("C:/Projekte/Welle.xls");
  int start = -1, end = -1;
  edit->SetSel(21, 21);  // caret after the last character, nothing selected
  edit->GetSel(start, end);
  EXPECT_EQ(start, 21);
  EXPECT_EQ(end, 21);
  // An end of -1 stands for the end of the text: everything is selected, and GetSel reports the
  // real position 21.
  edit->SetSel(0, -1);
  edit->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 21);
  // The end is exclusive: positions 3 to 10 are "Projekte", and the slash at 11 stays.
  edit->SetSel(3, 11);
  edit->ReplaceSel("Archiv");
  EXPECT_EQ(edit->GetWindowText(), "C:/Archiv/Welle.xls");
}

TEST(Controls, ComboBoxSortsFindsAndSelects) {
  uitest::TestResources();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  auto* sheet = dynamic_cast<CComboBox*>(dialog.GetDlgItem(1005));
  ASSERT_NE(sheet, nullptr);
  // Removes what the list may hold already, so the positions below count the four new entries
  // only.
  sheet->ResetContent();
  for (const char* s : {"NR2", "beta", "Alpha", "NR"}) sheet->AddString(s);
  std::vector<std::string> order;
  for (int i = 0; i < sheet->GetCount(); ++i) order.push_back(sheet->GetLBText(i));
  // Sorted without regard to case; by character codes "beta" would stand behind "NR2".
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "beta", "NR", "NR2"}));
  // FindString compares beginnings and starts behind the given position: from -1 it finds "NR" at
  // 2, from 2 it goes on to "NR2" at 3. The exact search wants the whole text, so "N" finds
  // nothing.
  EXPECT_EQ(sheet->FindString(-1, "nr"), 2);
  EXPECT_EQ(sheet->FindString(2, "nr"), 3);
  EXPECT_EQ(sheet->FindStringExact(-1, "nr2"), 3);
  EXPECT_EQ(sheet->FindStringExact(-1, "N"), CB_ERR);
  EXPECT_EQ(sheet->SelectString(-1, "BE"), 1);
  EXPECT_EQ(sheet->GetCurSel(), 1);
  // CB_ERR is the regular result of clearing the selection, not a sign that it failed; the next
  // line shows that nothing is selected.
  EXPECT_EQ(sheet->SetCurSel(-1), CB_ERR);
  EXPECT_EQ(sheet->GetCurSel(), -1);
}

TEST(Controls, ProgressBarRangeStepAndEmptyRange) {
  uitest::TestResources();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  auto* progress = dynamic_cast<CProgressCtrl*>(dialog.GetDlgItem(1008));
  ASSERT_NE(progress, nullptr);
  auto* bar = qobject_cast<QProgressBar*>(progress->GetSafeHwnd());
  // Qt shows a bar whose minimum and maximum are both 0 as a busy indicator, so an empty range
  // must not be handed on to the widget as it is.
  progress->SetRange(0, 0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_GT(bar->maximum(), bar->minimum());  // an empty bar, not a busy indicator
  progress->SetRange(0, 5);
  progress->SetStep(1);
  progress->SetPos(3);
  // StepIt returns the position before the step, 3, while the bar has moved to 4.
  EXPECT_EQ(progress->StepIt(), 3);
  EXPECT_EQ(bar->value(), 4);
  int lower = -1, upper = -1;
  progress->GetRange(lower, upper);
  EXPECT_EQ(upper, 5);
}

// Over a long run the bar's painted value trails the position by less than one pixel's
// worth, so it visibly advances, and it stands exactly at both ends; GetPos is exact.
TEST(Controls, ProgressBarAdvancesByPixelsAndReachesBothEnds) {
  uitest::TestResources();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  auto* progress = dynamic_cast<CProgressCtrl*>(dialog.GetDlgItem(1008));
  auto* bar = qobject_cast<QProgressBar*>(progress->GetSafeHwnd());
  const int upper = 10000;
  progress->SetRange(0, upper);
  int shownValues = 0, previous = -1;
  for (int p = 0; p <= upper; ++p) {
    progress->SetPos(p);
    ASSERT_EQ(progress->GetPos(), p);
    // The distance between position and painted value, converted to pixels, must be below one. For
    // a bar 200 pixels wide one pixel is worth 10000 / 200 = 50, so the bar may trail by at most
    // 49.
    ASSERT_LT(static_cast<int64_t>(p - bar->value()) * bar->width(), upper) << p;
    // Counts how often the painted value changes. Starting from -1 makes the first value count
    // too.
    if (bar->value() != previous) ++shownValues;
    previous = bar->value();
  }
  EXPECT_EQ(bar->value(), upper);
  // One change per pixel would give about as many values as the bar is wide; half of that still
  // accepts steps of two pixels but no large jumps.
  EXPECT_GE(shownValues, bar->width() / 2);  // it moved on in small steps, not once at the end
  // Going back has to be exact as well, although it is a single large step.
  progress->SetPos(0);
  EXPECT_EQ(bar->value(), 0);
}

// The right-aligned date picker's calendar is made when it is first opened, not with the
// dialog, and opens under the picker's right edge.
TEST(Controls, RightAlignedDatePickerOpensItsCalendarUnderItsRightEdge) {
  uitest::TestResources();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  auto* picker = qobject_cast<QDateTimeEdit*>(dialog.GetDlgItem(1007)->GetSafeHwnd());
  ASSERT_NE(picker, nullptr);
  QWidget* window = picker->window();
  window->show();
  EXPECT_TRUE(picker->findChildren<QCalendarWidget*>().isEmpty());

  // The drop-down arrow sits at the right end of the field.
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 4, picker->height() / 2));
  const QList<QCalendarWidget*> calendars = picker->findChildren<QCalendarWidget*>();
  ASSERT_EQ(calendars.size(), 1);
  QWidget* popup = calendars.front()->window();
  ASSERT_NE(popup, window);
  EXPECT_TRUE(popup->isVisible());
  const QPoint rightEdge = picker->mapToGlobal(QPoint(picker->width(), picker->height()));
  EXPECT_EQ(popup->geometry().right() + 1, rightEdge.x());
  EXPECT_EQ(popup->geometry().top(), rightEdge.y());
  popup->hide();
}

// ---- message boxes

TEST(MessageBox, GermanButtonsDefaultButtonAndAnswers) {
  // Escape gives the most cautious answer a box has: Cancel where there is one, No for yes and no,
  // and OK where it is the only button.
  struct Case {
    unsigned type;
    const char* answer;  // nullptr: Escape
    int result;
  } cases[] = {
      {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, "answer yes", IDYES},
      {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, "answer no", IDNO},
      {MB_YESNO, nullptr, IDNO},
      {MB_OK, "answer ok", IDOK},
      {MB_OK, nullptr, IDOK},
      {MB_YESNOCANCEL, nullptr, IDCANCEL},
      {MB_OKCANCEL, "button cancel", IDCANCEL},
  };
  for (const auto& c : cases) {
    QString yesText, defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Script script;
    script.Then([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      // button() gives null for a box without Yes, in which case the text stays empty.
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yesText = yes->text();
      defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
      icon = box->icon();
    });
    script.Do(c.answer ? c.answer : "esc");
    ScriptScope scope(script);
    EXPECT_EQ(MessageBoxFor(nullptr, "Text", "zelvant", c.type), c.result) << c.answer;
    if (c.type == (MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)) {
      // The & marks the letter used as the keyboard shortcut. MB_DEFBUTTON2 makes the second
      // button, No, the default, so a hasty Enter does not agree.
      EXPECT_EQ(yesText, "&Ja");
      EXPECT_EQ(defaultText, "&Nein");
      EXPECT_EQ(icon, QMessageBox::Warning);
    }
  }
}

TEST(MessageBox, NestedBoxDisablesTheOwnerWhileItRuns) {
  uitest::TestResources();
  TestDialog dialog;
  // Starts as true, so the test fails if the step that reads the state never runs.
  bool ownerEnabledDuringBox = true;
  Script script;
  // The click does not return until the box is answered, so the following steps run in the nested
  // loop: the first looks at the owner, the second closes the box, and only then can OK reach the
  // dialog again.
  script.Do("click 1006")
      .Then([&](QWidget*) { ownerEnabledDuringBox = dialog.ClientWidget()->isEnabled(); })
      .Do("answer yes")
      .Do("button ok");
  ScriptScope scope(script);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(dialog.answer, IDYES);
  EXPECT_FALSE(ownerEnabledDuringBox);
}

// ---- file dialog

TEST(FileDialog, FilterPairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Name and pattern alternate between bars, and one bar or two may end the list. Several patterns
  // of one filter stay together as "*.a;*.b", and a name without a pattern gives no pair.
  EXPECT_EQ(CFileDialog::ParseFilter("Microsoft Excel - Dateien (*.xls)|*.xls|"),
            (Pairs{{"Microsoft Excel - Dateien (*.xls)", "*.xls"}}));
  EXPECT_EQ(CFileDialog::ParseFilter("A|*.a;*.b|B|*.b||"), (Pairs{{"A", "*.a;*.b"}, {"B", "*.b"}}));
  EXPECT_EQ(CFileDialog::ParseFilter("unvollständig"), Pairs{});
}

TEST(FileDialog, AnswersWithOverwriteQuestionAndCancel) {
  QTemporaryDir dir;
  QString existing = dir.filePath("vorhanden.xls");
  QFile f(existing);
  // An empty file is enough; the question depends only on whether the name exists.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // After "answer no" the file dialog is still open and has to be cancelled separately. Without
  // the flag the existing name is accepted with no question.
  struct Case {
    uint32_t flags;
    std::vector<std::string> lines;
    int result;
    bool asked;
  } cases[] = {
      {OFN_OVERWRITEPROMPT, {"file " + existing.toStdString(), "answer yes"}, IDOK, true},
      {OFN_OVERWRITEPROMPT, {"file " + existing.toStdString(), "answer no", "file cancel"}, IDCANCEL, true},
      {0, {"file " + existing.toStdString()}, IDOK, false},
      {0, {"file cancel"}, IDCANCEL, false},
  };
  for (const auto& c : cases) {
    // The first argument false makes it a dialog for saving.
    CFileDialog dialog(false, nullptr, nullptr, c.flags, "Microsoft Excel - Dateien (*.xls)|*.xls|");
    bool asked = false;
    Script script;
    script.Then([&](QWidget* w) {
      auto* files = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(files, nullptr);
      EXPECT_EQ(files->nameFilters().value(0), "Microsoft Excel - Dateien (*.xls)");
    });
    for (const auto& line : c.lines) {
      // Puts a step before each answer that notes whether a message box is really the active
      // window, so `asked` does not merely follow from the script.
      if (line.rfind("answer", 0) == 0) {
        script.Then([&](QWidget* w) { asked = qobject_cast<QMessageBox*>(w) != nullptr; });
      }
      script.Do(line);
    }
    ScriptScope scope(script);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_TRUE(script.failures.empty()) << script.failures.front();
    EXPECT_EQ(asked, c.asked);
    // A cancelled dialog gives an empty path, even if a file was named before the question was
    // declined.
    EXPECT_EQ(dialog.GetPathName(), c.result == IDOK ? existing.toStdString() : "");
  }
}

// ---- help

class HelpDialog : public TestDialog {
 public:
  // Looks the control up in the pairs and keeps both the outcome and the popup's text, so a test
  // can check them after the dialog has closed.
  bool OnHelpInfo(const HELPINFO& info) override {
    // Control number and help number in turn, ended by a pair of zeros. Control 1003 is left out,
    // so asking for its help must open nothing.
    static const uint32_t pairs[] = {1001, 0x806403E9, 1002, 0x806403EA, 0, 0};
    popup = ui::HtmlHelp(info.hItemHandle, helpFile + "::/html/toppics.txt",
                         ui::HH_TP_HELP_WM_HELP, pairs) != nullptr;
    text = ui::CurrentHelpPopupText();
    return popup;
  }
  std::string helpFile = uitest::DataDir() + "/help.chm";
  bool popup = false;
  std::string text;
};

TEST(Help, PopupForAControlWithAHelpNumberAndNoneWithout) {
  struct Case {
    int id;
    bool popup;
    const char* text;
  } cases[] = {
      {1001, true, "Hilfe zum Namen."},
      {1002, true, "Hilfe zur Anzahl,\nzweite Zeile."},
      {1003, false, ""},
  };
  // The case without a popup runs after two that opened one, so an empty text also shows that
  // nothing is left over from them.
  for (const auto& c : cases) {
    uitest::TestResources();
    HelpDialog dialog;
    Script script;
    script.Do("help " + std::to_string(c.id)).Do("button ok");
    ScriptScope scope(script);
    dialog.DoModal();
    EXPECT_EQ(dialog.popup, c.popup) << c.id;
    EXPECT_EQ(dialog.text, c.text) << c.id;
  }
}

TEST(Help, F1OnTheFocusedControlAsksTheWindow) {
  uitest::TestResources();
  HelpDialog dialog;
  Script script;
  script.Then([](QWidget* w) {
          QWidget* edit = CWnd::FromHandle(w)->GetDlgItemWidget(1002);
          edit->setFocus();
          QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
          // Goes to the edit and not to the dialog; the request has to climb to the window and
          // still name the control that has the focus.
          QApplication::sendEvent(edit, &f1);
        })
      .Do("button ok");
  ScriptScope scope(script);
  dialog.DoModal();
  EXPECT_TRUE(dialog.popup);
  EXPECT_EQ(dialog.text, "Hilfe zur Anzahl,\nzweite Zeile.");
}

TEST(Help, HelpPointerOnAControlAsksTheWindow) {
  uitest::TestResources();
  HelpDialog dialog;
  Script script;
  script.Then([](QWidget* w) {
          CDialog* owner = dynamic_cast<CDialog*>(CWnd::FromHandle(w));
          QWidget* client = owner->ClientWidget();
          QWidget* edit = owner->GetDlgItemWidget(1001);
          // The geometry is relative to the client widget, which is also where the event is sent,
          // so the dialog has to find the control from the position alone.
          QPoint at = edit->geometry().center();
          QHelpEvent pointer(QEvent::WhatsThis, at, client->mapToGlobal(at));
          QApplication::sendEvent(client, &pointer);
        })
      .Do("button ok");
  ScriptScope scope(script);
  dialog.DoModal();
  EXPECT_TRUE(dialog.popup);
  EXPECT_EQ(dialog.text, "Hilfe zum Namen.");
}

TEST(Help, MissingViewerIsLookedUpOnceAndFailsAtOnce) {
  uitest::TestResources();
  int lookups = 0;
  // Stands in for a system without a viewer. Two requests but one lookup: the failed result has to
  // be remembered, or each request for help would search again.
  ui::SetHelpViewerLookup([&]() -> std::unique_ptr<ui::HelpViewer> {
    ++lookups;
    return nullptr;
  });
  HelpDialog dialog;
  Script script;
  script.Do("help 1001").Do("help 1002").Do("button ok");
  ScriptScope scope(script);
  dialog.DoModal();
  EXPECT_FALSE(dialog.popup);
  EXPECT_EQ(lookups, 1);
  // Must run before the test ends, since the lookup holds a reference to the local counter; it
  // also gives later tests the normal lookup back.
  ui::SetHelpViewerLookup(nullptr);
}

TEST(Help, TopicOpensInTheHelpWindow) {
  std::string file = uitest::DataDir() + "/help.chm";
  EXPECT_TRUE(ui::ShowHelpTopic(file, "html/topic1"));
  // The topic is named without an ending, and .htm is added to find its file.
  EXPECT_EQ(ui::CurrentHelpTopicFile(), file + "/html/topic1.htm");
  EXPECT_FALSE(ui::ShowHelpTopic(file, "html/fehlt"));
  // Help windows belong to no dialog here, so nothing else would close them before the next test.
  ui::CloseHelpWindows();
}

}  // namespace
