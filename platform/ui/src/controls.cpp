/*
 * Gives the control wrappers their behaviour on top of Qt widgets. A method fetches the wrapper's
 * widget, casts it to the class it needs, and gives an error or neutral result when the window is
 * absent or of another kind. Contents, selection and positions live in the widget, so wrappers on
 * the same widget see the same state. Changes made by the program must not look like the user's:
 * the combo box methods block the box's signals while they modify it, and the tab methods raise
 * the "ui_programmatic" property around their changes.
 */
#include "ui/controls.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "os/text.h"
#include "template_builder.h"
#include "widgets.h"

namespace {

template <class T>
T* As(QWidget* w) {
  // qobject_cast passes nullptr through, so one null test in the caller covers both a missing
  // window and a widget of another class.
  return qobject_cast<T*>(w);
}

// Compares case-folded UTF-8. With `prefix`, `a` must start with `b`; an `a` shorter than `b` does
// not match, and an empty `b` matches everything.
bool Folded(const QString& a, const QString& b, bool prefix) {
  std::string fa = os::FoldCase(a.toStdString());
  std::string fb = os::FoldCase(b.toStdString());
  return prefix ? fa.compare(0, fb.size(), fb) == 0 : fa == fb;
}

// A widget without the property yields 0, which reads as no style bits set: unsorted and without
// upper-casing.
uint32_t StyleOf(const QWidget* w) {
  return w->property(ui::kControlStyleProperty).toUInt();
}

// Circular search that begins behind `startAfter` and tests that entry last. With 5 entries and
// startAfter 2 the order is 3, 4, 0, 1, 2; a startAfter outside the list begins at 0.
int Find(const QComboBox* box, int startAfter, const std::string& text, bool prefix) {
  int n = box->count();
  if (n == 0) return CB_ERR;
  QString wanted = QString::fromStdString(text);
  int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    if (Folded(box->itemText(i), wanted, prefix)) return i;
  }
  return CB_ERR;
}

}  // namespace

// ---- CEdit

void CEdit::SetLimitText(int maxChars) {
  if (auto* e = dynamic_cast<ui::detail::EditBox*>(GetSafeHwnd())) e->SetLimit(maxChars);
}

int CEdit::GetLimitText() const {
  auto* e = dynamic_cast<ui::detail::EditBox*>(GetSafeHwnd());
  return e ? e->Limit() : 0;
}

// Positions count QString units. A negative or too large `end` means the end of the text, so
// SetSel(0, -1) selects everything; `start` is clamped into the text.
void CEdit::SetSel(int start, int end) {
  auto* e = As<QLineEdit>(GetSafeHwnd());
  if (!e) return;
  int length = static_cast<int>(e->text().size());
  if (end < 0 || end > length) end = length;
  start = std::clamp(start, 0, length);
  // An empty range selects nothing: it drops the old selection and only places the cursor.
  if (start == end) {
    e->deselect();
    e->setCursorPosition(end);
    return;
  }
  e->setSelection(start, end - start);
}

// Without a selection both values are the cursor position, which matches what SetSel does with an
// empty range.
void CEdit::GetSel(int& start, int& end) const {
  auto* e = As<QLineEdit>(GetSafeHwnd());
  if (!e) {
    start = end = 0;
    return;
  }
  if (e->hasSelectedText()) {
    start = e->selectionStart();
    end = start + static_cast<int>(e->selectedText().size());
  } else {
    start = end = e->cursorPosition();
  }
}

void CEdit::ReplaceSel(const std::string& text) {
  // QLineEdit::insert replaces the selected text, or inserts at the cursor when nothing is
  // selected.
  if (auto* e = As<QLineEdit>(GetSafeHwnd())) e->insert(QString::fromStdString(text));
}

void CEdit::SetReadOnly(bool readOnly) {
  if (auto* e = As<QLineEdit>(GetSafeHwnd())) e->setReadOnly(readOnly);
}

// ---- CButton

int CButton::GetCheck() const {
  auto* b = As<QAbstractButton>(GetSafeHwnd());
  return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int state) {
  // Any state other than BST_CHECKED clears the button. Qt ignores the call on a button that is
  // not checkable.
  if (auto* b = As<QAbstractButton>(GetSafeHwnd())) b->setChecked(state == BST_CHECKED);
}

// ---- CComboBox

int CComboBox::AddString(const std::string& text) {
  auto* box = As<QComboBox>(GetSafeHwnd());
  if (!box) return CB_ERR;
  uint32_t st = StyleOf(box);
  QString entry = QString::fromStdString(text);
  // Upper-casing comes before the place is searched, so the sort key is made from the text that is
  // really stored. InsertString does no upper-casing itself.
  if (st & ui::style::CBS_UPPERCASE) entry = QString::fromStdString(os::UpperCase(text));
  int index = box->count();
  if (st & ui::style::CBS_SORT) {
    // After every entry that sorts before or equal to the new one; the entries are in order,
    // so a binary search finds the place (a box of thousands of entries stays quick).
    const std::string key = os::FoldCase(entry.toStdString());
    // The search relies on the entries being in order, which InsertString with a caller's own
    // index does not ensure. Adding "b" to a, b, b, c: middle 2 is equal, so low becomes 3; middle
    // 3 is greater, so high becomes 3; the entry goes in at 3, behind its equals.
    int low = 0, high = box->count();
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if (os::FoldCase(box->itemText(middle).toStdString()) <= key) low = middle + 1;
      else high = middle;
    }
    index = low;
  }
  return InsertString(index, entry.toStdString());
}

// Adds many entries at once by building the complete new list and filling the box a single time,
// with the same resulting order as repeated AddString calls. Only texts are carried over; icons or
// user data attached to old entries would be lost.
void CComboBox::AddStrings(const std::vector<std::string>& texts) {
  auto* box = As<QComboBox>(GetSafeHwnd());
  if (!box || texts.empty()) return;
  const uint32_t st = StyleOf(box);
  struct Entry {
    std::string key;
    QString text;
    bool selected;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(box->count()) + texts.size());
  const bool sorted = (st & ui::style::CBS_SORT) != 0;
  for (int i = 0; i < box->count(); ++i) {
    const QString text = box->itemText(i);
    // The selection is remembered as a flag on the entry because sorting changes indexes: with a,
    // c and c selected, adding b to a sorted box moves the selection from 1 to 2.
    entries.push_back({sorted ? os::FoldCase(text.toStdString()) : std::string(), text,
                       i == box->currentIndex()});
  }
  for (const std::string& text : texts) {
    const std::string entry = (st & ui::style::CBS_UPPERCASE) ? os::UpperCase(text) : text;
    entries.push_back({sorted ? os::FoldCase(entry) : std::string(), QString::fromStdString(entry),
                       false});
  }
  // One after the other, each new entry would go behind every entry that sorts before or
  // equal to it: a stable sort of the old entries (in order already) followed by the new.
  if (sorted) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
  }
  QStringList items;
  items.reserve(static_cast<qsizetype>(entries.size()));
  int selected = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    items.push_back(entries[i].text);
    if (entries[i].selected) selected = static_cast<int>(i);
  }
  // Must be read before clear(), which also empties the edit part.
  const QString editText = box->isEditable() ? box->currentText() : QString();
  const bool keepEditText = box->isEditable() && box->currentIndex() < 0;
  const QSignalBlocker block(box);
  box->clear();
  box->addItems(items);
  // Needed even when nothing was selected: filling an empty QComboBox makes its first entry
  // current, and -1 undoes that.
  box->setCurrentIndex(selected);
  // Text typed without a selected entry belongs to no item, so it has to be put back by hand,
  // after setCurrentIndex(-1) has emptied the edit part.
  if (keepEditText) box->setEditText(editText);
}

int CComboBox::InsertString(int index, const std::string& text) {
  auto* box = As<QComboBox>(GetSafeHwnd());
  if (!box) return CB_ERR;
  // An index outside 0..count appends, so -1 can be used for "at the end".
  if (index < 0 || index > box->count()) index = box->count();
  // Inserting into an empty box must not select the entry, as the original control does
  // not; the edit part keeps its text.
  QString editText = box->isEditable() ? box->currentText() : QString();
  int selected = box->currentIndex();
  const QSignalBlocker block(box);
  box->insertItem(index, QString::fromStdString(text));
  // An entry inserted at or before the selected one pushes it back by one: with 2 selected,
  // inserting at 1 selects 3, while inserting at 3 leaves 2.
  box->setCurrentIndex(selected >= index && selected >= 0 ? selected + 1 : selected);
  if (box->isEditable() && selected < 0) box->setEditText(editText);
  return index;
}

int CComboBox::DeleteString(int index) {
  auto* box = As<QComboBox>(GetSafeHwnd());
  if (!box || index < 0 || index >= box->count()) return CB_ERR;
  const QSignalBlocker block(box);
  box->removeItem(index);
  // The result is the number of entries left, so 0 after deleting the last one is a success and
  // not an index.
  return box->count();
}

void CComboBox::ResetContent() {
  auto* box = As<QComboBox>(GetSafeHwnd());
  if (!box) return;
  const QSignalBlocker block(box);
  box->clear();
}

int CComboBox::GetCount() const {
  auto* box = As<QComboBox>(GetSafeHwnd());
  return box ? box->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
  auto* box = As<QComboBox>(GetSafeHwnd());
  return box ? box->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
  auto* box = As<QComboBox>(GetSafeHwnd());
  if (!box) return CB_ERR;
  const QSignalBlocker block(box);
  // An index outside the list clears the selection and still returns CB_ERR, so a caller that
  // passes -1 to deselect should not take the result as a failure.
  if (index < 0 || index >= box->count()) {
    box->setCurrentIndex(-1);
    return CB_ERR;
  }
  box->setCurrentIndex(index);
  return index;
}

std::string CComboBox::GetLBText(int index) const {
  auto* box = As<QComboBox>(GetSafeHwnd());
  // An empty result can mean a bad index as well as an entry with empty text.
  if (!box || index < 0 || index >= box->count()) return {};
  return box->itemText(index).toStdString();
}

int CComboBox::FindString(int startAfter, const std::string& prefix) const {
  auto* box = As<QComboBox>(GetSafeHwnd());
  return box ? Find(box, startAfter, prefix, true) : CB_ERR;
}

int CComboBox::FindStringExact(int startAfter, const std::string& text) const {
  auto* box = As<QComboBox>(GetSafeHwnd());
  return box ? Find(box, startAfter, text, false) : CB_ERR;
}

int CComboBox::SelectString(int startAfter, const std::string& prefix) {
  // Without a match the current selection stays as it is, unlike SetCurSel with an invalid index,
  // which clears it.
  int index = FindString(startAfter, prefix);
  if (index == CB_ERR) return CB_ERR;
  return SetCurSel(index);
}

// ---- CDateTimeCtrl

bool CDateTimeCtrl::GetTime(QDateTime& value) const {
  auto* d = As<QDateTimeEdit>(GetSafeHwnd());
  if (!d) return false;
  value = d->dateTime();
  return true;
}

bool CDateTimeCtrl::SetTime(const QDateTime& value) {
  auto* d = As<QDateTimeEdit>(GetSafeHwnd());
  // An invalid date is refused and the picker keeps its value; DDX_DateTimeCtrl uses this result
  // to fall back to today.
  if (!d || !value.isValid()) return false;
  d->setDateTime(value);
  return true;
}

bool CDateTimeCtrl::GetTime(std::time_t& value) const {
  QDateTime t;
  // `value` is written only on success, so a caller's default survives a missing picker.
  if (!GetTime(t)) return false;
  value = static_cast<std::time_t>(t.toSecsSinceEpoch());
  return true;
}

bool CDateTimeCtrl::SetTime(std::time_t value) {
  return SetTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(value)));
}

// ---- CProgressCtrl

void CProgressCtrl::SetRange(int lower, int upper) {
  if (auto* p = dynamic_cast<ui::detail::ProgressBar*>(GetSafeHwnd())) p->SetRangeOf(lower, upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  auto* p = dynamic_cast<ui::detail::ProgressBar*>(GetSafeHwnd());
  lower = p ? p->lower : 0;
  upper = p ? p->upper : 0;
}

int CProgressCtrl::SetPos(int position) {
  auto* p = dynamic_cast<ui::detail::ProgressBar*>(GetSafeHwnd());
  if (!p) return 0;
  int previous = p->position;
  p->SetPosition(position);
  return previous;
}

int CProgressCtrl::GetPos() const {
  auto* p = dynamic_cast<ui::detail::ProgressBar*>(GetSafeHwnd());
  return p ? p->position : 0;
}

int CProgressCtrl::SetStep(int step) {
  auto* p = dynamic_cast<ui::detail::ProgressBar*>(GetSafeHwnd());
  if (!p) return 0;
  int previous = p->step;
  p->step = step;
  return previous;
}

int CProgressCtrl::StepIt() {
  auto* p = dynamic_cast<ui::detail::ProgressBar*>(GetSafeHwnd());
  if (!p) return 0;
  int previous = p->position;
  int next = p->position + p->step;
  // Stepping past the end starts again at the beginning, as the original control does.
  if (p->upper > p->lower && next > p->upper) next = p->lower + (next - p->upper);
  p->SetPosition(next);
  return previous;
}

// ---- CTabCtrl

int CTabCtrl::InsertItem(int index, const std::string& text) {
  auto* tabs = As<QTabWidget>(GetSafeHwnd());
  if (!tabs) return -1;
  // The first tab put into an empty QTabWidget becomes current and emits currentChanged; the
  // property lets a listener tell this from the user's choice. It is a plain flag, not a counter,
  // so it is down again after any of these calls.
  tabs->setProperty("ui_programmatic", true);
  int at = tabs->insertTab(index, new QWidget, QString::fromStdString(text));
  tabs->setProperty("ui_programmatic", false);
  return at;
}

int CTabCtrl::GetItemCount() const {
  auto* tabs = As<QTabWidget>(GetSafeHwnd());
  return tabs ? tabs->count() : 0;
}

int CTabCtrl::GetCurSel() const {
  auto* tabs = As<QTabWidget>(GetSafeHwnd());
  return tabs ? tabs->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int index) {
  auto* tabs = As<QTabWidget>(GetSafeHwnd());
  // -1 is returned for an invalid index, which changes nothing, but also when no tab was current
  // before.
  if (!tabs || index < 0 || index >= tabs->count()) return -1;
  int previous = tabs->currentIndex();
  tabs->setProperty("ui_programmatic", true);
  tabs->setCurrentIndex(index);
  tabs->setProperty("ui_programmatic", false);
  return previous;
}

bool CTabCtrl::DeleteAllItems() {
  auto* tabs = As<QTabWidget>(GetSafeHwnd());
  if (!tabs) return false;
  tabs->setProperty("ui_programmatic", true);
  while (tabs->count() > 0) {
    // removeTab only takes the page out without deleting it, so the pointer is fetched first and
    // the page deleted afterwards, together with its child widgets. Index 0 then names the next
    // tab.
    QWidget* page = tabs->widget(0);
    tabs->removeTab(0);
    delete page;
  }
  tabs->setProperty("ui_programmatic", false);
  return true;
}

QWidget* CTabCtrl::PageWidget(int index) const {
  auto* tabs = As<QTabWidget>(GetSafeHwnd());
  return tabs ? tabs->widget(index) : nullptr;
}

// ---- CAcUiSelectButton

QIcon CAcUiSelectButton::PickImage() {
  // An arrow pointing at a small picked square: the host's sign for "pick in the drawing".
  QPixmap image(16, 16);
  // A new QPixmap has undefined contents, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  const QPointF arrow[] = {{2, 1}, {2, 12}, {5, 9}, {8, 14}, {10, 13}, {7, 8}, {11, 8}};
  p.drawPolygon(arrow, 7);
  p.setBrush(QColor(0, 0, 255));
  // The half coordinates centre the one-pixel pen on whole pixels, which keeps the square's edges
  // sharp despite antialiasing.
  p.drawRect(QRectF(10.5, 1.5, 4, 4));
  return QIcon(image);
}

// Needs an attached push button. The text is removed so that only the picture shows, at the size
// it was drawn in.
bool CAcUiSelectButton::AutoLoad() {
  auto* b = As<QPushButton>(GetSafeHwnd());
  if (!b) return false;
  b->setIcon(PickImage());
  b->setIconSize(QSize(16, 16));
  b->setText(QString());
  return true;
}
