#pragma once
// CTitleBlockTab: the configuration dialog's tab "Schriftfelddaten" (template 229): which
// block of the drawing is the title block, which of its attributes hold drawing number,
// description lines, author and date, the cells that receive them, and the worksheet's
// name and position. Block names and tags are chosen from lists filled from the working
// drawing or from a title block picked in it.
//
// The six lists take no part in data exchange: their selections reach the fields only by
// CommitSelections (a choice in the block list, the dialog's OK and export).

#include <cstdint>
#include <string>

#include "cad/db.h"
#include "ui/controls.h"
#include "ui/tab_dialog.h"

class CConfigDialog;
struct TitleBlockPick;

class CTitleBlockTab : public CAcUiTabChildDialog {
 public:
  static constexpr int IDD = 229;

  explicit CTitleBlockTab(CConfigDialog& dialog);

  // Cells 219 to 223 (at most 4 characters each), the worksheet name (combo box 225), the
  // worksheet position 275 (an integer from 1 to 254), in this order.
  void DoDataExchange(CDataExchange* pDX) override;
  // Fills the lists with the stored values and the drawing's title block candidates and
  // selects the current values; the pick button is disabled without a candidate.
  bool OnInitDialog() override;
  bool OnHelpInfo(const HELPINFO& info) override;

  // Each list's selected entry becomes its field; a list without selection gives "".
  void CommitSelections();
  // Empties the lists, adds the fields, selects the current values (after an import).
  void RefreshLists();
  void ClearLists();
  // Selects in each list the first entry that begins with its value, letter case ignored
  // (the block list with `blockName`); a list without one keeps its selection.
  void SelectCurrentValues(const std::string& blockName);
  // Adds every title block candidate of the working drawing to the block list and the tags
  // of each candidate's last insertion to the attribute lists; returns the candidates.
  int ListTitleBlocks();
  // Adds the tags of the attributes `ids` to the five attribute lists and the worksheet box.
  void AddAttributeTags(AcDbObjectIdArray ids);
  // Refills the lists from a picked title block and selects the values the tab showed
  // before (the lists' selections and the worksheet name in 225, whatever the store holds).
  void ShowPickedBlock(const TitleBlockPick& pick);

  std::string TitleBlockname;
  std::string TitleZnrAttribute;
  std::string TitleDescr1Attribute;
  std::string TitleDescr2Attribute;
  std::string TitleAuthorAttribute;
  std::string TitleDateAttribute;
  std::string TitleZnrField;
  std::string TitleDescr1Field;
  std::string TitleDescr2Field;
  std::string TitleAuthorField;
  std::string TitleDateField;
  std::string WorksheetName;
  int32_t WorksheetPosition = 1;

 private:
  CComboBox* List(int id) const;
  void OnPick();

  CConfigDialog& dialog_;
  CAcUiSelectButton pickButton_;
};
