/*
 * Runs a wizard of dialog pages in one modal window. DoModal builds the window, activates the
 * start page and spins an event loop until EndDialog stops it, then destroys the windows and
 * returns the result. The buttons ask the current page's hook first, then find the target page,
 * let the current page release its data and activate the target. Sheet and pages hold plain
 * pointers to each other without ownership, and whichever is destroyed first undoes the link.
 */
#include "ui/property_sheet.h"

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_window.h"
#include "modal.h"

namespace {

constexpr int kHeaderHeightDlu = 40;

// Stores the framework window as a void pointer in a Qt property, so the link carries no
// ownership.
void MarkOwner(QWidget* widget, CWnd* owner) {
  widget->setProperty(ui::kOwnerProperty, QVariant::fromValue<void*>(owner));
}

// The white strip above interior pages: title, subtitle and header image.
class HeaderStrip : public QWidget {
 public:
  explicit HeaderStrip(QWidget* parent) : QWidget(parent) {}
  QString title, subtitle;
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    // The image sits 8 pixels from the right edge and the text ends 8 pixels before it. With a
    // width of 500 and an image 49 wide, the text ends at 435 and the image starts at 443.
    int textRight = width() - image.width() - 16;
    p.drawText(QRect(22, 10, textRight - 22, 16), Qt::AlignLeft | Qt::AlignTop, title);
    p.setFont(font());
    p.drawText(QRect(44, 27, textRight - 44, height() - 27), Qt::AlignLeft | Qt::AlignTop,
               subtitle);
    if (!image.isNull()) p.drawImage(QPoint(width() - image.width() - 8, (height() - image.height()) / 2), image);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
  }
};

// The image in a form that paints quickly and safely: an indexed image without colours
// gets a grey scale.
QImage Drawable(QImage image) {
  if (image.isNull()) return image;
  if (image.format() == QImage::Format_Indexed8 && image.colorCount() == 0) {
    QList<QRgb> grey;
    // Index i becomes grey level i, and 256 entries cover every value an 8-bit pixel can hold.
    for (int i = 0; i < 256; ++i) grey.append(qRgb(i, i, i));
    image.setColorTable(grey);
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// The widgets belong to the sheet's window; these pointers only refer to them. All null means that
// no window is built, which ApplyButtons and Activate test for, so DoModal resets the struct after
// the window is destroyed.
struct CPropertySheetEx::Parts {
  QWidget* area = nullptr;
  HeaderStrip* header = nullptr;
  QPushButton* back = nullptr;
  QPushButton* next = nullptr;
  QPushButton* finish = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* help = nullptr;
  int headerHeight = 65;
};

// ---- CPropertyPageEx

CPropertyPageEx::CPropertyPageEx(int templateId, int captionId, int headerTitleId,
                                 int headerSubTitleId)
    : CDialog(templateId) {
  if (captionId) m_psp.pszTitle = ui::LoadResourceString(captionId).value_or("");
  // An id of 0 means no text. With an id given, the flag is set even if the string is not found,
  // and the text is then empty.
  if (headerTitleId) {
    m_psp.dwFlags |= PSP_USEHEADERTITLE;
    m_psp.pszHeaderTitle = ui::LoadResourceString(headerTitleId).value_or("");
  }
  if (headerSubTitleId) {
    m_psp.dwFlags |= PSP_USEHEADERSUBTITLE;
    m_psp.pszHeaderSubTitle = ui::LoadResourceString(headerSubTitleId).value_or("");
  }
}

CPropertyPageEx::~CPropertyPageEx() {
  // Without this the sheet would keep a pointer to a destroyed page.
  if (sheet_) sheet_->ForgetPage(this);
}

bool CPropertyPageEx::OnSetActive() {
  // Activate sets the flag when it creates the page's window. The first activation only clears it;
  // each later one runs UpdateData(false) on the window that was kept.
  if (firstSetActive_) {
    firstSetActive_ = false;
    return true;
  }
  UpdateData(false);
  return true;
}

// A false result keeps the page current, because Next and Back stop before Activate. Finish does
// not call this hook.
bool CPropertyPageEx::OnKillActive() { return UpdateData(true); }
// Results of the Back and Next hooks: 0 goes to the neighbouring page, -1 stays, and another value
// is the template id of the page to go to.
int CPropertyPageEx::OnWizardBack() { return 0; }
int CPropertyPageEx::OnWizardNext() { return 0; }
bool CPropertyPageEx::OnWizardFinish() { return true; }
bool CPropertyPageEx::OnQueryCancel() { return true; }

// Ends the whole sheet, not just the page; without a sheet it does nothing.
void CPropertyPageEx::EndDialog(int result) {
  if (sheet_) sheet_->EndDialog(result);
}

// ---- CPropertySheetEx

CPropertySheetEx::CPropertySheetEx(const std::string& caption, CWnd* parent, int startPage,
                                   const QImage& watermark, const void*, const QImage& header)
    : caption_(caption), parent_(parent), watermark_(Drawable(watermark)), header_(Drawable(header)),
      parts_(std::make_unique<Parts>()) {
  m_psh.nStartPage = startPage;
  if (!watermark.isNull()) m_psh.dwFlags |= PSH_WATERMARK;
  if (!header.isNull()) m_psh.dwFlags |= PSH_HEADER;
}

CPropertySheetEx::~CPropertySheetEx() {
  // The page windows are children of the sheet's window and go before it. Clearing sheet_ keeps a
  // page that lives longer from calling back into a destroyed sheet.
  for (auto* page : pages_) {
    page->DestroyDialogWindow();
    page->sheet_ = nullptr;
  }
  DestroyWindow();
}

// The order of the calls is the order of the wizard. A page held by another sheet is taken out of
// it first, and adding a page twice has no effect.
void CPropertySheetEx::AddPage(CPropertyPageEx* page) {
  if (!page) return;
  if (page->sheet_ && page->sheet_ != this) page->sheet_->ForgetPage(page);
  if (GetPageIndex(page) >= 0) return;
  page->sheet_ = this;
  pages_.push_back(page);
}

// With active_ at 2, forgetting page 0 leaves active_ at 1, which is still the same page. A page
// that is not in this sheet is ignored.
void CPropertySheetEx::ForgetPage(CPropertyPageEx* page) {
  int index = GetPageIndex(page);
  if (index < 0) return;
  page->DestroyDialogWindow();
  page->sheet_ = nullptr;
  pages_.erase(pages_.begin() + index);
  // The pages after it move up by one; a current page that goes leaves no page current.
  if (active_ == index) active_ = -1;
  else if (active_ > index) --active_;
}

// Returns nullptr for an index out of range, including the -1 that stands for no current page;
// callers use this as their range check.
CPropertyPageEx* CPropertySheetEx::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

int CPropertySheetEx::GetPageIndex(const CPropertyPageEx* page) const {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (pages_[static_cast<size_t>(i)] == page) return i;
  }
  return -1;
}

// The area must fit the largest page, each measured with the base units of its own font. An
// interior page of 200 pixels under a header of 65 needs 265, so an exterior page of 250 beside it
// does not raise the height. Pages without a template do not count.
QSize CPropertySheetEx::PageAreaSize() const {
  int width = 0, height = 0;
  for (auto* page : pages_) {
    const ui::DialogTemplate* t = page->GetTemplate();
    if (!t) continue;
    ui::BaseUnits u = ui::ComputeBaseUnits(ui::DialogFont(t->fontFace, t->fontPoints));
    int w = ui::DluToPixelsX(t->cx, u);
    int h = ui::DluToPixelsY(t->cy, u);
    bool exterior = page->m_psp.dwFlags & PSP_HIDEHEADER;
    width = std::max(width, w);
    height = std::max(height, exterior ? h : h + parts_->headerHeight);
  }
  return {width, height};
}

void CPropertySheetEx::BuildWindow() {
  auto* window = new ui::detail::DialogWindow(ui::detail::OwnerWidget(parent_), [this](int id) {
    // Cancel() gives the page its chance to refuse. IDOK acts as whichever of Finish and Next is
    // on show.
    if (id == IDCANCEL) return Cancel();
    if (id == IDOK) return parts_->finish->isVisible() ? Finish() : Next();
  });
  MarkOwner(window, this);
  AttachWidget(window, true);
  window->setWindowTitle(QString::fromStdString(caption_));
  if (m_psh.dwFlags & PSH_USEHICON) window->setWindowIcon(m_psh.hIcon);
  // The help pointer in the title bar; its requests reach the page under it.
  window->setWindowFlag(Qt::WindowContextHelpButtonHint, m_psh.dwFlags & PSH_WIZARDCONTEXTHELP);
  window->setWindowModality(Qt::ApplicationModal);
  window->setFont(ui::DialogFont("MS Sans Serif", 8));
  ui::BaseUnits units = ui::ComputeBaseUnits(window->font());
  // Has to be set before PageAreaSize() is called, which adds it to the height of interior pages.
  parts_->headerHeight = ui::DluToPixelsY(kHeaderHeightDlu, units);

  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 8);
  // Ties the window to the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  parts_->area = new QWidget(window);
  parts_->area->setFixedSize(PageAreaSize());
  layout->addWidget(parts_->area);
  parts_->header = new HeaderStrip(parts_->area);
  parts_->header->setGeometry(0, 0, parts_->area->width(), parts_->headerHeight);
  parts_->header->image = header_;
  auto* line = new QFrame(window);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 0, 8, 0);
  row->addStretch();
  auto button = [&](const char* text, auto slot) {
    auto* b = new QPushButton(QString::fromUtf8(text), window);
    // A QPushButton in a dialog is auto-default and would become the default when focused;
    // ApplyButtons alone decides which button is the default.
    b->setAutoDefault(false);
    b->setFixedSize(ui::DluToPixelsX(50, units), ui::DluToPixelsY(14, units));
    // Using the window as context ends the connection with it, and `slot` is copied because the
    // lambda outlives this call.
    QObject::connect(b, &QPushButton::clicked, window, [this, slot] { (this->*slot)(); });
    row->addWidget(b);
    return b;
  };
  parts_->back = button("< &Zurück", &CPropertySheetEx::Back);
  parts_->next = button("&Weiter >", &CPropertySheetEx::Next);
  parts_->finish = button("Fertig stellen", &CPropertySheetEx::Finish);
  row->addSpacing(8);
  parts_->cancel = button("Abbrechen", &CPropertySheetEx::Cancel);
  parts_->help = button("&Hilfe", &CPropertySheetEx::Help);
  parts_->back->setProperty(ui::kControlIdProperty, ID_WIZBACK);
  parts_->next->setProperty(ui::kControlIdProperty, ID_WIZNEXT);
  parts_->finish->setProperty(ui::kControlIdProperty, ID_WIZFINISH);
  parts_->cancel->setProperty(ui::kControlIdProperty, IDCANCEL);
  parts_->help->setProperty(ui::kControlIdProperty, IDHELP);
  // The sheet's flag decides whether Help is shown, the page's own flag in UpdateHeader whether it
  // is enabled.
  parts_->help->setVisible(m_psh.dwFlags & PSH_HASHELP);
  layout->addLayout(row);
  ApplyButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

// Next and Finish share one place, so just one of them is visible. PSWIZB_BACK |
// PSWIZB_DISABLEDFINISH, for example, enables Back, hides Next and shows Finish greyed out.
void CPropertySheetEx::ApplyButtons(uint32_t flags) {
  buttons_ = flags;
  if (!parts_->next) return;
  bool finish = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
  parts_->back->setEnabled(flags & PSWIZB_BACK);
  parts_->next->setVisible(!finish);
  parts_->next->setEnabled(flags & PSWIZB_NEXT);
  parts_->finish->setVisible(finish);
  parts_->finish->setEnabled(flags & PSWIZB_FINISH);
  parts_->next->setDefault(!finish);
  parts_->finish->setDefault(finish);
}

void CPropertySheetEx::SetWizardButtons(uint32_t flags) {
  if (!GetSafeHwnd()) {
    buttons_ = flags;
    return;
  }
  // The change is applied after the current event or at the next flush. The window is the context,
  // so a request left over when it is destroyed is dropped and does not touch the sheet.
  ui::detail::Post(GetSafeHwnd(), [this, flags] { ApplyButtons(flags); });
}

bool CPropertySheetEx::IsButtonEnabled(int button) const {
  QPushButton* b = nullptr;
  switch (button) {
    case PSBTN_BACK: b = parts_->back; break;
    case PSBTN_NEXT: b = parts_->next; break;
    case PSBTN_FINISH: b = parts_->finish; break;
    case PSBTN_CANCEL: b = parts_->cancel; break;
    case PSBTN_HELP: b = parts_->help; break;
    default: break;
  }
  // isVisibleTo ignores whether the window itself is shown, so only a button hidden on purpose
  // counts as unavailable.
  return b && GetSafeHwnd() && b->isVisibleTo(GetSafeHwnd()) && b->isEnabled();
}

// Takes the same handlers as a click. True means the handler ran, not that the page changed, since
// the page may still have refused.
bool CPropertySheetEx::PressButton(int button) {
  if (!IsButtonEnabled(button)) return false;
  switch (button) {
    case PSBTN_BACK: Back(); break;
    case PSBTN_NEXT: Next(); break;
    case PSBTN_FINISH: Finish(); break;
    case PSBTN_CANCEL: Cancel(); break;
    case PSBTN_HELP: Help(); break;
    default: return false;
  }
  return true;
}

void CPropertySheetEx::LayoutPage(CPropertyPageEx* page) {
  QWidget* client = page->GetSafeHwnd();
  bool exterior = page->m_psp.dwFlags & PSP_HIDEHEADER;
  client->move(0, exterior ? 0 : parts_->headerHeight);
  if (!exterior) return;
  // Exterior pages: white, with the watermark at their left.
  auto* c = static_cast<ui::detail::ClientWidget*>(client);
  QImage watermark = watermark_;
  // The function is stored in the widget it captures, so `c` is valid whenever it paints. The
  // image is captured by value and does not depend on the sheet.
  c->background = [c, watermark](QPainter& p) {
    p.fillRect(c->rect(), Qt::white);
    if (!watermark.isNull()) p.drawImage(QPoint(0, 0), watermark);
  };
}

void CPropertySheetEx::UpdateHeader(CPropertyPageEx* page) {
  bool exterior = page->m_psp.dwFlags & PSP_HIDEHEADER;
  parts_->header->setVisible(!exterior);
  parts_->header->title = QString::fromStdString(page->m_psp.pszHeaderTitle);
  parts_->header->subtitle = QString::fromStdString(page->m_psp.pszHeaderSubTitle);
  parts_->header->update();
  parts_->help->setEnabled(page->m_psp.dwFlags & PSP_HASHELP);
}

// Page windows are created at their first activation and then only hidden, so their controls keep
// their contents while the user moves back and forth. An index without a page changes nothing.
void CPropertySheetEx::Activate(int index) {
  CPropertyPageEx* page = GetPage(index);
  if (!page || !parts_->area) return;
  if (CPropertyPageEx* old = GetActivePage(); old && old->GetSafeHwnd()) old->GetSafeHwnd()->hide();
  active_ = index;
  if (!page->IsWindow()) {
    page->firstSetActive_ = true;
    if (!page->CreateChildWindow(parts_->area)) return;
    LayoutPage(page);
  }
  UpdateHeader(page);
  // Runs while the page is still hidden, so the user sees it already filled. The hook may also end
  // the sheet, and then the page is not shown.
  page->OnSetActive();
  if (page->GetSafeHwnd() && !ended_) page->GetSafeHwnd()->show();
}

bool CPropertySheetEx::SetActivePage(int index) {
  if (!GetPage(index)) return false;
  if (!GetSafeHwnd()) {
    // Without a window the index is only remembered as the start page. With one the switch is
    // immediate and does not ask the current page through OnKillActive.
    m_psh.nStartPage = index;
    return true;
  }
  Activate(index);
  return true;
}

// On the last of three pages, active_ 2 and step +1 give 3, which is no page, so the result is -1.
// A result other than 0 is searched among all pages by template id, whatever the step.
int CPropertySheetEx::TargetOf(int result, int step) const {
  if (result == 0) {
    int target = active_ + step;
    return GetPage(target) ? target : -1;
  }
  for (int i = 0; i < GetPageCount(); ++i) {
    if (pages_[static_cast<size_t>(i)]->GetTemplateId() == result) return i;
  }
  return -1;
}

void CPropertySheetEx::Next() {
  CPropertyPageEx* page = GetActivePage();
  if (!page) return;
  int result = page->OnWizardNext();
  // The hook may have called EndDialog itself, and no page may be activated after that.
  if (result == -1 || ended_) return;
  int target = TargetOf(result, +1);
  // The target is checked first, so a page with nowhere to go is not asked to release its data.
  if (target < 0 || !page->OnKillActive()) return;
  Activate(target);
}

void CPropertySheetEx::Back() {
  CPropertyPageEx* page = GetActivePage();
  if (!page) return;
  int result = page->OnWizardBack();
  if (result == -1 || ended_) return;
  int target = TargetOf(result, -1);
  // Going back also needs OnKillActive to agree, so a page whose data is refused stays in this
  // direction too.
  if (target < 0 || !page->OnKillActive()) return;
  Activate(target);
}

void CPropertySheetEx::Finish() {
  CPropertyPageEx* page = GetActivePage();
  if (!page || !page->OnWizardFinish()) return;
  EndDialog(ID_WIZFINISH);
}

void CPropertySheetEx::Cancel() {
  CPropertyPageEx* page = GetActivePage();
  // Without a current page there is nobody to ask, and the sheet closes at once.
  if (page && !page->OnQueryCancel()) return;
  EndDialog(IDCANCEL);
}

void CPropertySheetEx::Help() {
  if (CPropertyPageEx* page = GetActivePage()) page->OnCommand(ID_HELP);
}

// Only records the result, hides the window and stops the loop. It can run inside a button's
// click, so destroying the window is left to DoModal after the loop has returned.
void CPropertySheetEx::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (GetSafeHwnd()) GetSafeHwnd()->hide();
  if (quitLoop_) quitLoop_();
}

QWidget* CPropertySheetEx::PageArea() const { return parts_->area; }

int CPropertySheetEx::DoModal() {
  if (pages_.empty() || GetSafeHwnd()) return -1;  // no pages, or already running
  ui::detail::NestedModalScope nested;
  ended_ = false;
  // The result if the loop ends without a call of EndDialog.
  result_ = IDCANCEL;
  active_ = -1;
  BuildWindow();
  ui::detail::PushModal(this);
  GetSafeHwnd()->show();
  // A start index without a page falls back to the first page.
  Activate(GetPage(m_psh.nStartPage) ? m_psh.nStartPage : 0);
  // The start page may have ended the sheet from OnSetActive. No loop existed then for EndDialog
  // to stop, so entering one now would wait for an end that has already happened.
  if (!ended_) {
    QEventLoop loop;
    quitLoop_ = [&loop] { loop.exit(); };
    ui::ResumeJournal();
    loop.exec();
    // The function refers to the local loop and must not outlive it.
    quitLoop_ = nullptr;
  }
  ui::detail::PopModal(this);
  // Only the windows go; the page objects stay, so the caller can still read their members after
  // DoModal.
  for (auto* page : pages_) page->DestroyDialogWindow();
  DestroyWindow();
  *parts_ = Parts{};
  active_ = -1;
  return result_;
}
