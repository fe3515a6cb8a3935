/*
 * Runs the tab that assigns a title block and its attributes to the fields of the export. The
 * constructor loads the fields from the export settings, OnInitDialog fills the lists from those
 * settings and the working drawing, and CommitSelections carries the selections back into the
 * fields. Fields and lists are therefore two states that can differ: code that empties or refills
 * the lists has to decide first which of the two is current. A picked block takes the same route
 * through AddAttributeTags and SelectCurrentValues as the drawing's own candidates.
 */
#include "config/title_block_tab.h"

#include <memory>
#include <utility>

#include "cad/dbopened.h"
#include "config/config_dialog.h"
#include "config/tab_values.h"
#include "config/title_block_pick.h"
#include "drawing/title_data.h"
#include "host/combo_box_utils.h"
#include "host/drawing_utils.h"
#include "host/help_topics.h"
#include "settings/export_settings.h"
#include "ui/data_exchange.h"

namespace {

constexpr int kBlockList = 249;
constexpr int kZnrList = 250;
constexpr int kDescr1List = 251;
constexpr int kDescr2List = 247;
constexpr int kAuthorList = 253;
constexpr int kDateList = 248;
constexpr int kWorksheetBox = 225;
constexpr int kPickButton = 227;

// The attribute lists, in the order in which tags are added to them.
constexpr int kAttributeLists[] = {kZnrList, kDescr1List, kDescr2List, kAuthorList, kDateList};

constexpr uint32_t Help(int control) { return zelvant::HelpNumber(CTitleBlockTab::IDD, control); }
// Control id and help number alternate, and a pair of zeros ends the table. A control added to the
// template needs its pair here.
constexpr uint32_t kHelpPairs[] = {
    227, Help(227), 253, Help(253), 249, Help(249), 248, Help(248), 251, Help(251),
    247, Help(247), 250, Help(250), 225, Help(225), 222, Help(222), 223, Help(223),
    220, Help(220), 221, Help(221), 219, Help(219), 275, Help(275), 0,   0};

}  // namespace

CTitleBlockTab::CTitleBlockTab(CConfigDialog& dialog) : CAcUiTabChildDialog(IDD), dialog_(dialog) {
  // The fields are set before the dialog's controls are used, so the first data exchange shows the
  // stored values.
  CopyTitleBlockValues(GetExportSettings(), *this);
  // A change in the block list commits all six lists; a change in an attribute list alone waits
  // for the next commit.
  BindNotify(kBlockList, Notify::SelChange, [this] { CommitSelections(); });
  BindCommand(kPickButton, [this] { OnPick(); });
}

// Gives nullptr for a missing control or one that is no combo box, so callers test the result.
CComboBox* CTitleBlockTab::List(int id) const { return dynamic_cast<CComboBox*>(GetDlgItem(id)); }

void CTitleBlockTab::DoDataExchange(CDataExchange* pDX) {
  CAcUiTabChildDialog::DoDataExchange(pDX);
  const std::pair<int, std::string*> cells[] = {{219, &TitleZnrField},
                                                {220, &TitleDescr1Field},
                                                {221, &TitleDescr2Field},
                                                {222, &TitleAuthorField},
                                                {223, &TitleDateField}};
  for (const auto& [id, field] : cells) {
    DDX_Text(pDX, id, *field);
    // Each check directly follows the exchange of its own cell, because a failed check refers to
    // the control exchanged last. "AB12" passes, "ABC12" does not.
    DDV_MaxChars(pDX, *field, 4);
  }
  DDX_CBString(pDX, kWorksheetBox, WorksheetName);
  DDX_Text(pDX, 275, WorksheetPosition);
  DDV_MinMaxInt(pDX, WorksheetPosition, 1, 254);
}

bool CTitleBlockTab::OnInitDialog() {
  CAcUiTabChildDialog::OnInitDialog();
  if (pickButton_.SubclassDlgItem(kPickButton, this)) pickButton_.AutoLoad();

  // The stored values come first, even when the drawing does not know them.
  const ExportSettings& stored = GetExportSettings();
  const std::pair<int, const std::string*> values[] = {
      {kBlockList, &stored.TitleBlockname},         {kZnrList, &stored.TitleZnrAttribute},
      {kDescr1List, &stored.TitleDescr1Attribute},  {kDescr2List, &stored.TitleDescr2Attribute},
      {kAuthorList, &stored.TitleAuthorAttribute},  {kDateList, &stored.TitleDateAttribute},
      {kWorksheetBox, &stored.WorksheetName}};
  for (const auto& [id, value] : values) {
    if (CComboBox* list = List(id)) list->AddString(*value);
  }

  // Counts the drawing's candidates, not the list's entries: the stored name added above does not
  // keep the button enabled.
  if (ListTitleBlocks() == 0) pickButton_.EnableWindow(false);
  // Has to follow ListTitleBlocks, which leaves the block list on its first entry.
  SelectCurrentValues(TitleBlockname);
  CommitSelections();
  return true;
}

bool CTitleBlockTab::OnHelpInfo(const HELPINFO& info) {
  if (zelvant::IsControlHelpRequest(info)) {
    return zelvant::ShowControlHelp(dialog_.HelpFile(), info, kHelpPairs);
  }
  return CAcUiTabChildDialog::OnHelpInfo(info);
}

// Reads the entry at each list's selected index. The worksheet name is not among them, since its
// box is exchanged as text by DoDataExchange.
void CTitleBlockTab::CommitSelections() {
  const std::pair<int, std::string*> lists[] = {
      {kBlockList, &TitleBlockname},        {kZnrList, &TitleZnrAttribute},
      {kDescr1List, &TitleDescr1Attribute}, {kDescr2List, &TitleDescr2Attribute},
      {kAuthorList, &TitleAuthorAttribute}, {kDateList, &TitleDateAttribute}};
  for (const auto& [id, field] : lists) {
    CComboBox* list = List(id);
    const int selected = list ? list->GetCurSel() : CB_ERR;
    *field = selected == CB_ERR ? std::string() : list->GetLBText(selected);
  }
}

// Emptied lists have no selection, so a CommitSelections before they are refilled and selected
// again would blank the six fields.
void CTitleBlockTab::ClearLists() {
  for (int id : {kBlockList, kZnrList, kDescr1List, kDescr2List, kAuthorList, kDateList,
                 kWorksheetBox}) {
    if (CComboBox* list = List(id)) list->ResetContent();
  }
}

// Here the fields are current and the lists are outdated, so nothing is committed first; that
// would overwrite imported values with the old selections.
void CTitleBlockTab::RefreshLists() {
  ClearLists();
  const std::pair<int, const std::string*> values[] = {
      {kBlockList, &TitleBlockname},        {kZnrList, &TitleZnrAttribute},
      {kDescr1List, &TitleDescr1Attribute}, {kDescr2List, &TitleDescr2Attribute},
      {kAuthorList, &TitleAuthorAttribute}, {kDateList, &TitleDateAttribute},
      {kWorksheetBox, &WorksheetName}};
  for (const auto& [id, value] : values) {
    if (CComboBox* list = List(id)) AddComboStringOnce(*list, *value);
  }
  SelectCurrentValues(TitleBlockname);
}

void CTitleBlockTab::SelectCurrentValues(const std::string& blockName) {
  const std::pair<int, const std::string*> values[] = {
      {kBlockList, &blockName},             {kZnrList, &TitleZnrAttribute},
      {kDescr1List, &TitleDescr1Attribute}, {kDescr2List, &TitleDescr2Attribute},
      {kAuthorList, &TitleAuthorAttribute}, {kDateList, &TitleDateAttribute},
      {kWorksheetBox, &WorksheetName}};
  // Only the entry equal to the value: a prefix search would turn an empty value into the
  // first entry and "NR" into "NR2" when the lists hold a picked block's tags alone.
  for (const auto& [id, value] : values) {
    // The search starts at the top (-1). Without a match CB_ERR reaches SetCurSel and clears the
    // selection, so the next commit stores an empty text.
    if (CComboBox* list = List(id)) list->SetCurSel(list->FindStringExact(-1, *value));
  }
}

int CTitleBlockTab::ListTitleBlocks() {
  CComboBox* blocks = List(kBlockList);
  if (blocks == nullptr) return 0;
  std::vector<std::string> names;
  AcDbObjectIdArray attributeIds;
  ForEachTitleBlockCandidate(acdbHostApplicationServices()->workingDatabase(),
                             [&](const AcDbBlockTableRecord& record) {
                               names.push_back(record.name());
                               // The ids of all candidates gather in one array, so the attribute
                               // lists offer the tags of different blocks together.
                               CollectLastInsertionAttributeIds(record, attributeIds);
                             });
  // Added together, each name once: a drawing of thousands of blocks opens quickly.
  AddComboStringsOnce(*blocks, names);
  blocks->SetCurSel(0);
  if (!attributeIds.isEmpty()) AddAttributeTags(std::move(attributeIds));
  return static_cast<int>(names.size());
}

// Ids that cannot be opened or are no attributes are skipped. Every list gets the same tags, as
// any attribute may serve any purpose.
void CTitleBlockTab::AddAttributeTags(AcDbObjectIdArray ids) {
  std::vector<std::string> tags;
  for (const AcDbObjectId id : ids) {
    AcDbOpened<AcDbObject> object;
    if (acdbOpenAcDbObject(object.out(), id, AcDb::kForRead) != Acad::eOk) continue;
    if (const auto* attribute = AcDbAttribute::cast(object.get())) {
      tags.push_back(TakeHostText(attribute->tag()));
    }
  }
  for (int id : kAttributeLists) {
    if (CComboBox* list = List(id)) AddComboStringsOnce(*list, tags);
  }
  if (CComboBox* worksheets = List(kWorksheetBox)) AddComboStringsOnce(*worksheets, tags);
}

void CTitleBlockTab::ShowPickedBlock(const TitleBlockPick& pick) {
  // What the tab shows stays what the user brought (chosen, typed or imported): the lists'
  // selections and the worksheet name are taken before the lists are emptied, not the
  // stored settings.
  CommitSelections();
  // The box may hold typed text that matches no entry, so its text is read rather than a
  // selection.
  if (CComboBox* worksheets = List(kWorksheetBox)) WorksheetName = worksheets->GetWindowText();
  ClearLists();
  if (CComboBox* blocks = List(kBlockList)) blocks->AddString(pick.blockName);
  if (CComboBox* worksheets = List(kWorksheetBox)) AddComboStringOnce(*worksheets, WorksheetName);
  AddAttributeTags(pick.attributeIds);
  // The attribute lists now hold the picked block's tags alone: an earlier choice "NR" stays
  // selected if the block has that tag. TitleBlockname keeps the old name until the next commit.
  SelectCurrentValues(pick.blockName);
}

// Without a usable pick the lists and fields stay untouched.
void CTitleBlockTab::OnPick() {
  if (std::optional<TitleBlockPick> pick = dialog_.PickTitleBlock()) ShowPickedBlock(*pick);
}
