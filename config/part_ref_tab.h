#pragma once
// CPartRefTab: the configuration dialog's tab "Teilereferenzen" (template 230): the
// worksheet column (at most 2 letters) of each of 21 BOM properties. When the tab is made,
// the labels take the captions of the drawing's current BOM standard, and a property the
// standard marks as not available is shown in red with its column edit disabled.

#include <array>
#include <string>

#include "config/static_bom_field.h"
#include "ui/tab_dialog.h"

class CConfigDialog;

class CPartRefTab : public CAcUiTabChildDialog {
 public:
  static constexpr int IDD = 230;
  static constexpr int kRowCount = 21;

  explicit CPartRefTab(CConfigDialog& dialog);

  // Taking reads 221, 222, 218, 225, 239, 240, 238, 243, 219, 223, 224, 230 to 237, 220,
  // 226, and stops at the first value longer than 2 characters.
  void DoDataExchange(CDataExchange* pDX) override;
  // Attaches the labels, applies the BOM standard's captions, shows the values.
  bool OnInitDialog() override;
  bool OnHelpInfo(const HELPINFO& info) override;

  // The label of the row whose label id is `labelId`, or nullptr.
  const CStaticBomField* Label(int labelId) const;

  std::string ExcelItemColumn;
  std::string ExcelQtyColumn;
  std::string ExcelUserIdColumn;
  std::string ExcelDescrColumn;
  std::string ExcelDescr2Column;
  std::string ExcelStandardColumn;
  std::string ExcelStandard2Column;
  std::string ExcelMaterialColumn;
  std::string ExcelMaterial2Column;
  std::string ExcelMassColumn;
  std::string ExcelPriceColumn;
  std::string ExcelDimColumn;
  std::string ExcelUser1Column;
  std::string ExcelUser2Column;
  std::string ExcelUser3Column;
  std::string ExcelUser4Column;
  std::string ExcelUser5Column;
  std::string ExcelUser6Column;
  std::string ExcelUser7Column;
  std::string ExcelUser8Column;
  std::string ExcelNameColumn;

 private:
  // Captions and marks from the current BOM standard; any failure leaves the labels alone.
  void ApplyBomStandardCaptions();

  CConfigDialog& dialog_;
  std::array<CStaticBomField, kRowCount> labels_;  // in the order of the template's rows
};
