/*
 * Lets the user name the target workbook, by typing or browsing, and settles whether an existing
 * file may be replaced. The page works on its own members, which UpdateData copies to and from the
 * controls. The name reaches the other pages only through the shared values, written when Next
 * succeeds or when the user leaves for the configuration. The welcome text is painted directly on
 * the page, and its last lines depend on whether a template is configured.
 */
#include "wizard/first_page.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <filesystem>
#include <system_error>

#include "cad/db.h"
#include "export/workbook_extension.h"
#include "host/drawing_utils.h"
#include "host/help_topics.h"
#include "settings/export_settings.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"
#include "ui/resources.h"

namespace {

constexpr int kHeaderTitleString = 61465;
constexpr int kHeaderSubTitleString = 61466;
constexpr int kReplaceQuestionString = 61467;

// Help numbers of the controls with a popup text, ended by (0, 0).
constexpr uint32_t kHelpPairs[] = {
    CFirstPage::kFileEdit,        zelvant::HelpNumber(CFirstPage::IDD, CFirstPage::kFileEdit),
    CFirstPage::kCloseCheck,      zelvant::HelpNumber(CFirstPage::IDD, CFirstPage::kCloseCheck),
    CFirstPage::kOverwriteCheck,  zelvant::HelpNumber(CFirstPage::IDD, CFirstPage::kOverwriteCheck),
    0,                            0};

// A font of the welcome text: "Tahoma" where it exists, else the dialogs' own font, whose
// narrow letters keep the lines about as wide as Tahoma's. A font height is the height of
// the character cell (ascent plus descent), as the platform's font request means it, not
// the size of the em.
QFont WelcomeFont(int cellHeight, int weight) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
  font.setWeight(static_cast<QFont::Weight>(weight));
  // Starts with the cell height as the em size and shrinks it one pixel at a time until ascent
  // plus descent fit. The floor of 1 matters because Qt accepts no pixel size of zero or less.
  int pixelSize = cellHeight;
  font.setPixelSize(pixelSize);
  while (pixelSize > 1 && QFontMetrics(font).height() > cellHeight) font.setPixelSize(--pixelSize);
  return font;
}

// `pattern` with its "%s" replaced by `text` (only the first, as the message has one).
std::string FillIn(const std::string& pattern, const std::string& text) {
  std::string filled = pattern;
  const size_t at = filled.find("%s");
  if (at != std::string::npos) filled.replace(at, 2, text);
  return filled;
}

bool FileOrFolderExists(const std::string& name) {
  std::error_code error;
  // The error_code overload does not throw; a lookup that fails counts as "does not exist", so no
  // replace question is asked.
  return std::filesystem::exists(std::filesystem::u8path(name), error);
}

}  // namespace

std::string ProposedWorkbookName(const std::string& drawingName, const std::string& extension) {
  // The only place where the dot of a three-letter extension can be. For "Welle.dxf" (9
  // characters) it is index 5, so "Welle." is kept and "xlsx" added; names under 4 characters just
  // get the extension appended.
  const size_t dot = drawingName.size() >= 4 ? drawingName.size() - 4 : std::string::npos;
  // The separator check keeps a dot in a folder name from counting: "x.a/b" becomes "x.a/b.xlsx",
  // not "x.xlsx".
  const bool threeLetterExtension =
      dot != std::string::npos && drawingName[dot] == '.' &&
      drawingName.find_first_of("/\\", dot) == std::string::npos;
  if (threeLetterExtension) return drawingName.substr(0, dot + 1) + extension;
  return drawingName + "." + extension;
}

namespace welcome_text {

std::string Body() {
  // OnPaint draws without word wrap, so the line breaks written here are the ones shown.
  return std::string(
             "Mit diesem Assistenten können Sie die in der Zeichnung enthaltene\n"
             "Stücklistendatenbank ") +
         "unter Verwendung einer Vorlagendatei\nin eine Microsoft-Excel-Datei exportieren.\n" +
         "\n\n\n" +
         "Geben Sie den Namen und den Pfad der Excel-Datei an oder klicken Sie\n"
         "auf ''Durchsuchen'', um eine andere Datei auszuwählen.";
}

std::string ConfigurationLines(bool found) {
  if (found) {
    return std::string("Für diesen Assitenten wurde eine Konfiguration gefunden.\n") +
           "Klicken Sie auf ''Konfiguration'', um den Assistenten jetzt\nneu zu konfigurieren.\n";
  }
  return std::string("Für diesen Assitenten wurde keine Konfiguration gefunden.\n") +
         "Klicken Sie auf ''Konfiguration'', um den Assistenten jetzt\nzu konfigurieren.\n";
}

}  // namespace welcome_text

CFirstPage::CFirstPage(WizardShared& shared)
    : CPropertyPageEx(IDD, 0, kHeaderTitleString, kHeaderSubTitleString), shared_(shared) {
  m_psp.dwFlags |= PSP_HIDEHEADER | PSP_HASHELP;
  BindCommand(kBrowseButton, [this] { OnBrowse(); });
  BindNotify(kFileEdit, Notify::EditChange, [this] { chosenByBrowse = 0; });
  // Both check boxes are copied to their members at each click, because OnBrowse and the finish
  // page read the members without an UpdateData of their own.
  BindCommand(kCloseCheck, [this] { UpdateData(true); });
  BindCommand(kOverwriteCheck, [this] { UpdateData(true); });
  BindCommand(kConfigureButton, [this] { OnConfigure(); });
  BindCommand(ID_HELP, [this] { zelvant::OpenHelpTopic(shared_.helpFile, zelvant::kWizardHelpTopic); });
}

std::unique_ptr<CFileDialogEx> CFirstPage::CreateFileDialog(bool open, const char* filter) {
  return std::make_unique<CFileDialogEx>(open, "", "", 0, filter, nullptr);
}

void CFirstPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPageEx::DoDataExchange(pDX);
  DDX_Control(pDX, kFileEdit, fileEdit);
  DDX_Text(pDX, kFileEdit, fileName);
  DDX_Check(pDX, kCloseCheck, closeWhenFinished);
  DDX_Check(pDX, kOverwriteCheck, overwriteFiles);
}

bool CFirstPage::OnInitDialog() {
  CPropertyPageEx::OnInitDialog();
  if (!GetExportSettings().PartListTemplate.empty()) configurationFound = 1;
  // A name already in the shared values, such as the one OnConfigure stores, takes precedence over
  // a proposal made from the drawing's name.
  if (!shared_.targetFile.empty()) {
    fileName = shared_.targetFile;
  } else {
    std::string drawingName;
    DatabaseDisplayName(acdbHostApplicationServices()->workingDatabase(), drawingName);
    fileName = ProposedWorkbookName(drawingName,
                                    WorkbookExtensionFor(GetExportSettings().PartListTemplate));
  }
  // Must come before FocusFileEdit, which places the caret behind text that has to be in the
  // control already.
  UpdateData(false);
  FocusFileEdit();
  return false;  // the focus is set
}

bool CFirstPage::OnSetActive() {
  if (CPropertySheetEx* sheet = GetSheet()) sheet->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPageEx::OnSetActive();
}

bool CFirstPage::OnPaint(QPainter& painter) {
  // Paired with the restore below, so that pen, font and background do not leak into later
  // painting.
  painter.save();
  painter.setPen(Qt::black);
  painter.setBackground(Qt::white);
  painter.setBackgroundMode(Qt::OpaqueMode);
  QRect rect = GetClientRect();
  rect.setLeft(rect.left() + 175);
  rect.setTop(rect.top() + 15);
  constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop;

  painter.setFont(WelcomeFont(18, 550));
  painter.drawText(rect, kFlags, QString::fromUtf8(welcome_text::kTitle));

  painter.setFont(WelcomeFont(13, 400));
  // The offsets add up: the title starts 15 pixels below the top, the body at 50 and the
  // configuration lines at 210.
  rect.setTop(rect.top() + 35);
  painter.drawText(rect, kFlags, QString::fromStdString(welcome_text::Body()));

  rect.setTop(rect.top() + 160);
  painter.setPen(configurationFound ? QColor(0, 0, 0) : QColor(255, 0, 0));
  painter.drawText(rect, kFlags,
                   QString::fromStdString(welcome_text::ConfigurationLines(configurationFound != 0)));
  painter.restore();
  return false;  // the controls paint themselves
}

void CFirstPage::OnBrowse() {
  const bool macros = WorkbookExtensionFor(GetExportSettings().PartListTemplate) == "xlsm";
  std::unique_ptr<CFileDialogEx> dialog =
      CreateFileDialog(false, macros ? kMacroWorkbookFilter : kWorkbookFilter);
  // The dialog asks about replacing a file only while the overwrite box is off.
  if (overwriteFiles == 0) dialog->m_ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (dialog->DoModal() == IDOK) {
    // The dialog has already asked, so the box is ticked and OnWizardNext does not ask a second
    // time.
    if (overwriteFiles == 0) overwriteFiles = 1;
    fileName = dialog->GetPathName();
    chosenByBrowse = 1;
    UpdateData(false);
  } else {
    chosenByBrowse = 0;
  }
}

void CFirstPage::OnConfigure() {
  // Fetches the typed name first, so that it survives in the shared values when the dialog closes.
  UpdateData(true);
  shared_.reconfigureRequested = 1;
  shared_.targetFile = fileName;
  // The result is the same as for a plain Cancel; only reconfigureRequested tells the two apart.
  EndDialog(IDCANCEL);
}

// Returning -1 keeps the wizard on this page. The shared target file is left untouched on those
// paths.
int CFirstPage::OnWizardNext() {
  UpdateData(true);
  if (fileName.empty()) {
    GotoDlgCtrl(fileEdit.GetSafeHwnd());
    return -1;
  }
  if (chosenByBrowse || overwriteFiles) {
    // Without a configuration there is nothing to export; the welcome text says so in red.
    if (!configurationFound) return -1;
  } else if (FileOrFolderExists(fileName)) {
    // If the resource string cannot be loaded, the question consists of the file name alone.
    const std::string question =
        FillIn(ui::LoadResourceString(kReplaceQuestionString).value_or("%s"), fileName);
    // "No" is the default button, so a hasty Enter does not agree to the replacement.
    if (MessageBoxFor(this, question, shared_.appName,
                      MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
      FocusFileEdit();
      return -1;
    }
    // Remembers the consent and shows it in the check box; coming back to this page and pressing
    // Next again does not repeat the question.
    overwriteFiles = 1;
    UpdateData(false);
  }
  // Has to be set before the wizard moves on, since the finish page compares its own name with
  // this one when it becomes active.
  shared_.targetFile = fileName;
  return CPropertyPageEx::OnWizardNext();
}

bool CFirstPage::OnHelpInfo(const HELPINFO& info) {
  if (zelvant::IsControlHelpRequest(info)) {
    return zelvant::ShowControlHelp(shared_.helpFile, info, kHelpPairs);
  }
  return CPropertyPageEx::OnHelpInfo(info);
}

void CFirstPage::FocusFileEdit() {
  GotoDlgCtrl(fileEdit.GetSafeHwnd());
  // Counted in QString's UTF-16 units, not in the bytes of the UTF-8 string: "Stück.xlsx" has 11
  // bytes but ends at position 10. Equal start and end select nothing and only move the caret.
  const int end = static_cast<int>(QString::fromStdString(fileName).size());
  fileEdit.SetSel(end, end);
}
