/*
 * Turns the settings in m_ofn and a filter string with bars into a modal QFileDialog, and brings
 * the chosen path back. The constructor only records its arguments; DoModal reads m_ofn when it
 * runs, so a caller sets title, folder or filter index between the two. An accepted dialog fills
 * path_, from which GetFileName and GetFileExt cut their parts. ShowFileNavigation wraps all this
 * for callers that have an extension list and flag bits.
 */
#include "ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "modal.h"

namespace {

// "Drawings" with "*.dwg;*.dxf" becomes "Drawings (*.dwg *.dxf)", because Qt separates patterns by
// blanks. The end of the description is compared after that replacement.
QString QtFilter(const std::string& description, const std::string& pattern) {
  QString desc = QString::fromStdString(description);
  QString patterns = QString::fromStdString(pattern).replace(';', ' ');
  // Qt takes the patterns from the last parentheses of the text.
  if (desc.endsWith("(" + patterns + ")")) return desc;
  return desc + " (" + patterns + ")";
}

}  // namespace

CFileDialog::CFileDialog(bool openFileDialog, const char* defaultExtension, const char* fileName,
                         uint32_t flags, const char* filter, CWnd* parent)
    : open_(openFileDialog), filter_(filter ? filter : ""), parent_(parent) {
  m_ofn.Flags = flags;
  m_ofn.lpstrDefExt = defaultExtension ? defaultExtension : "";
  m_ofn.lpstrFile = fileName ? fileName : "";
}

// "A|*.a||" splits into "A", "*.a" and "", which gives one pair; a last part without a partner is
// dropped.
std::vector<std::pair<std::string, std::string>> CFileDialog::ParseFilter(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    // An empty pair ends the list, so entries behind it are ignored.
    if (parts[i].empty() && parts[i + 1].empty()) break;
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

int CFileDialog::DoModal() {
  ui::detail::NestedModalScope nested;
  QFileDialog dialog(ui::detail::OwnerWidget(parent_));
  // The journal's "@file" types into the dialog's own name field, a Qt child widget that a native
  // dialog does not offer.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open_ && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
  if (!m_ofn.lpstrTitle.empty()) dialog.setWindowTitle(QString::fromStdString(m_ofn.lpstrTitle));
  QStringList filters;
  for (const auto& [description, pattern] : ParseFilter(filter_)) filters << QtFilter(description, pattern);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // nFilterIndex counts from 1: 2 selects filters[1], while 0 and 1 both select the first entry.
    // value() yields an empty string for an index past the end instead of failing.
    dialog.selectNameFilter(filters.value(std::max(0, m_ofn.nFilterIndex - 1)));
  }
  if (!m_ofn.lpstrDefExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(m_ofn.lpstrDefExt));
  if (!m_ofn.lpstrInitialDir.empty()) dialog.setDirectory(QString::fromStdString(m_ofn.lpstrInitialDir));
  if (!m_ofn.lpstrFile.empty()) {
    QFileInfo initial(QString::fromStdString(m_ofn.lpstrFile));
    if (initial.isDir()) {
      dialog.setDirectory(initial.absoluteFilePath());
    } else {
      // A folder that does not exist is skipped, and the dialog stays where it was; the name is
      // still proposed.
      if (initial.dir().exists()) dialog.setDirectory(initial.absolutePath());
      dialog.selectFile(initial.fileName());
    }
  }
  // Must come before exec(), which blocks: the step posted here runs inside the dialog's own event
  // loop.
  ui::ResumeJournal();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  // Reached only on acceptance; a cancelled dialog leaves path_ and lpstrFile as they were.
  path_ = QDir::cleanPath(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath()).toStdString();
  m_ofn.lpstrFile = path_;
  return IDOK;
}

std::string CFileDialog::GetFileName() const {
  return QFileInfo(QString::fromStdString(path_)).fileName().toStdString();
}

// The part after the last dot, without the dot: "a.tar.gz" gives "gz".
std::string CFileDialog::GetFileExt() const {
  return QFileInfo(QString::fromStdString(path_)).suffix().toStdString();
}

namespace ui {

// Bit 1 of flags asks for a save dialog, bit 4 adds the entry for all files, and bit 16 makes
// defaultName the starting folder instead of a proposed file. Extensions "dwg;dxf" with flags 4
// give "*.dwg|*.dwg|*.dxf|*.dxf|Alle Dateien (*.*)|*|". On cancel the result is false and path
// keeps its value.
bool ShowFileNavigation(const std::string& title, const std::string& defaultName,
                        const std::string& extensions, int flags, std::string& path) {
  std::string filter;
  for (const auto& ext : QString::fromStdString(extensions).split(';', Qt::SkipEmptyParts)) {
    std::string pattern = "*." + ext.trimmed().toStdString();
    filter += pattern + "|" + pattern + "|";
  }
  if (flags & 4) filter += "Alle Dateien (*.*)|*|";
  bool save = flags & 1;
  CFileDialog dialog(!save, nullptr, nullptr, save ? OFN_OVERWRITEPROMPT : 0, filter.c_str());
  dialog.m_ofn.lpstrTitle = title;
  if (flags & 16) {
    dialog.m_ofn.lpstrInitialDir = defaultName;
  } else {
    dialog.m_ofn.lpstrFile = defaultName;
  }
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName();
  return true;
}

}  // namespace ui
