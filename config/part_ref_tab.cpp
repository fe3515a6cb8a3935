#include "config/part_ref_tab.h"

#include <cstring>

#include "cad/acmstd.h"
#include "cad/dbopened.h"
#include "config/config_dialog.h"
#include "config/tab_values.h"
#include "host/help_topics.h"
#include "settings/export_settings.h"
#include "ui/data_exchange.h"

namespace {

constexpr int kMaxColumnChars = 2;

// One property row of the tab: its label and edit, its field, and how a column of the BOM
// standard finds it (by kind when `kind` is not 0, else by key, letter case significant).
struct Row {
  int labelId;
  int editId;
  std::string CPartRefTab::*field;
  int kind;
  const char* key;
  uint32_t helpNumber;
};

constexpr uint32_t Help(int edit) { return zelvant::HelpNumber(CPartRefTab::IDD, edit); }

// In the order of the template's rows: the left column, then the right one.
const Row kRows[CPartRefTab::kRowCount] = {
    {254, 218, &CPartRefTab::ExcelItemColumn, 1, nullptr, Help(218)},
    {255, 219, &CPartRefTab::ExcelQtyColumn, 2, nullptr, Help(219)},
    {252, 220, &CPartRefTab::ExcelUserIdColumn, 0, "USERID", Help(220)},
    {253, 221, &CPartRefTab::ExcelDescrColumn, 0, "DESCR", Help(221)},
    {258, 222, &CPartRefTab::ExcelDescr2Column, 0, "DESCR2", Help(222)},
    {259, 223, &CPartRefTab::ExcelStandardColumn, 0, "STANDARD", Help(223)},
    {260, 224, &CPartRefTab::ExcelStandard2Column, 0, "STANDARD2", Help(224)},
    {261, 239, &CPartRefTab::ExcelMaterialColumn, 0, "MATERIAL", Help(239)},
    {262, 240, &CPartRefTab::ExcelMaterial2Column, 0, "MATERIAL2", Help(240)},
    {263, 225, &CPartRefTab::ExcelMassColumn, 0, "MASS", Help(225)},
    {265, 226, &CPartRefTab::ExcelDimColumn, 0, "DIM", Help(226)},
    // The price edit's help number is the one the help file has always carried.
    {264, 243, &CPartRefTab::ExcelPriceColumn, 0, "PRICE", 0x80E600F2u},
    {266, 230, &CPartRefTab::ExcelUser1Column, 0, "USER1", Help(230)},
    {267, 231, &CPartRefTab::ExcelUser2Column, 0, "USER2", Help(231)},
    {268, 232, &CPartRefTab::ExcelUser3Column, 0, "USER3", Help(232)},
    {269, 233, &CPartRefTab::ExcelUser4Column, 0, "USER4", Help(233)},
    {270, 234, &CPartRefTab::ExcelUser5Column, 0, "USER5", Help(234)},
    {271, 235, &CPartRefTab::ExcelUser6Column, 0, "USER6", Help(235)},
    {272, 236, &CPartRefTab::ExcelUser7Column, 0, "USER7", Help(236)},
    {273, 237, &CPartRefTab::ExcelUser8Column, 0, "USER8", Help(237)},
    {274, 238, &CPartRefTab::ExcelNameColumn, 28, nullptr, Help(238)},
};

// The order in which the edits are taken.
constexpr int kTakeOrder[] = {221, 222, 218, 225, 239, 240, 238, 243, 219, 223, 224,
                              230, 231, 232, 233, 234, 235, 236, 237, 220, 226};

const Row* RowOfEdit(int editId) {
  for (const Row& row : kRows) {
    if (row.editId == editId) return &row;
  }
  return nullptr;
}

// The row a column of the BOM standard belongs to: by kind first, then by key.
int RowOfColumn(const AcmCColumnDef& column) {
  for (int i = 0; i < CPartRefTab::kRowCount; ++i) {
    if (kRows[i].kind != 0 && kRows[i].kind == column.kind()) return i;
  }
  for (int i = 0; i < CPartRefTab::kRowCount; ++i) {
    if (kRows[i].key != nullptr && column.key() == kRows[i].key) return i;
  }
  return -1;
}

// The (edit, help number) pairs, ended by (0, 0).
const uint32_t* HelpPairs() {
  static const auto pairs = [] {
    std::array<uint32_t, 2 * CPartRefTab::kRowCount + 2> table{};
    for (int i = 0; i < CPartRefTab::kRowCount; ++i) {
      table[2 * i] = static_cast<uint32_t>(kRows[i].editId);
      table[2 * i + 1] = kRows[i].helpNumber;
    }
    return table;
  }();
  return pairs.data();
}

// The drawing's current BOM standard, opened for reading; empty on any failure.
bool OpenCurrentBomStandard(AcDbOpened<AcDbObject>& bomStandard) {
  AcRxDictionary* registry = acrxSysRegistry();
  auto* services = registry ? AcRxDictionary::cast(registry->at("ServiceDictionary")) : nullptr;
  auto* manager = services ? AcmStandardManager::cast(services->at("AcmStdManagerService")) : nullptr;
  if (manager == nullptr) return false;
  AcDbObjectId standardId;
  if (manager->getCurrentStandard(standardId, nullptr) != Acad::eOk) return false;
  AcDbObjectId bomStandardId;
  {
    AcDbOpened<AcDbObject> standard;
    if (acdbOpenAcDbObject(standard.out(), standardId, AcDb::kForRead) != Acad::eOk) return false;
    const auto* current = AcmStandard::cast(standard.get());
    if (current == nullptr) return false;
    if (current->getCurrentSymbolStd(bomStandardId, "AcmBOMStd") != Acad::eOk) return false;
  }
  if (acdbOpenAcDbObject(bomStandard.out(), bomStandardId, AcDb::kForRead) != Acad::eOk) {
    return false;
  }
  return AcmBOMStd::cast(bomStandard.get()) != nullptr;
}

}  // namespace

CPartRefTab::CPartRefTab(CConfigDialog& dialog) : CAcUiTabChildDialog(IDD), dialog_(dialog) {
  CopyPartRefValues(GetExportSettings(), *this);
}

void CPartRefTab::DoDataExchange(CDataExchange* pDX) {
  CAcUiTabChildDialog::DoDataExchange(pDX);
  for (int editId : kTakeOrder) {
    std::string& field = this->*(RowOfEdit(editId)->field);
    DDX_Text(pDX, editId, field);
    DDV_MaxChars(pDX, field, kMaxColumnChars);
  }
}

bool CPartRefTab::OnInitDialog() {
  CAcUiTabChildDialog::OnInitDialog();
  // Attached in the order of the label ids of the template's rows.
  for (int i = 0; i < kRowCount; ++i) labels_[i].SubclassDlgItem(kRows[i].labelId, this);
  ApplyBomStandardCaptions();
  UpdateData(false);
  return true;
}

void CPartRefTab::ApplyBomStandardCaptions() {
  AcDbOpened<AcDbObject> opened;
  if (!OpenCurrentBomStandard(opened)) return;
  const auto* bomStandard = AcmBOMStd::cast(opened.get());
  const int count = bomStandard->columnLength();
  for (int index = 0; index < count; ++index) {
    AcmCColumnDef column;
    if (bomStandard->column(index, column) != Acad::eOk) continue;
    const int row = RowOfColumn(column);
    if (row < 0) continue;
    labels_[row].SetWindowText(column.caption());
    if (!column.isAvailable()) labels_[row].MarkNotAvailable(*this, kRows[row].editId);
  }
}

const CStaticBomField* CPartRefTab::Label(int labelId) const {
  for (int i = 0; i < kRowCount; ++i) {
    if (kRows[i].labelId == labelId) return &labels_[i];
  }
  return nullptr;
}

bool CPartRefTab::OnHelpInfo(const HELPINFO& info) {
  if (zelvant::IsControlHelpRequest(info)) {
    return zelvant::ShowControlHelp(dialog_.HelpFile(), info, HelpPairs());
  }
  return CAcUiTabChildDialog::OnHelpInfo(info);
}
