/*
 * Copies the values of a configuration tab member by member from one object to another, with one
 * template for each of three tabs. Both types need members of the listed names, else the
 * instantiation does not compile, while a member left off a list is silently not carried. Values
 * are assigned unchecked, and the target's other members stay as they were.
 */
#pragma once
// The values each configuration tab edits, moved by name between anything that holds fields
// of those names: the export settings, a configuration file record and the tabs themselves.
// One list per tab keeps the dialog, the store and the file commands in step.

template <typename From, typename To>
void CopyPartListValues(const From& from, To& to) {
  to.PartListFirstRow = from.PartListFirstRow;
  // With first position 10, step 10 and free number 70, CBomRows::LayOut numbers two rows of the
  // first group 10 and 20, and the next group starts at 30 + 70 = 100.
  to.PartListFirstPos = from.PartListFirstPos;
  to.PartListFreeNum = from.PartListFreeNum;
  to.PartListFreeRows = from.PartListFreeRows;
  // The group with the lowest index is written first; indexes 2, 1, 3 give Kt, Ft, Nt, and equal
  // ones keep the order Ft, Kt, Nt.
  to.PartListIndexFt = from.PartListIndexFt;
  to.PartListIndexKt = from.PartListIndexKt;
  to.PartListIndexNt = from.PartListIndexNt;
  to.PartListStepWidth = from.PartListStepWidth;
  to.PartListTemplate = from.PartListTemplate;
}

template <typename From, typename To>
void CopyTitleBlockValues(const From& from, To& to) {
  to.TitleBlockname = from.TitleBlockname;
  to.TitleZnrAttribute = from.TitleZnrAttribute;
  to.TitleDescr1Attribute = from.TitleDescr1Attribute;
  to.TitleDescr2Attribute = from.TitleDescr2Attribute;
  to.TitleAuthorAttribute = from.TitleAuthorAttribute;
  to.TitleDateAttribute = from.TitleDateAttribute;
  to.TitleZnrField = from.TitleZnrField;
  to.TitleDescr1Field = from.TitleDescr1Field;
  to.TitleDescr2Field = from.TitleDescr2Field;
  to.TitleAuthorField = from.TitleAuthorField;
  to.TitleDateField = from.TitleDateField;
  to.WorksheetName = from.WorksheetName;
  to.WorksheetPosition = from.WorksheetPosition;
}

template <typename From, typename To>
void CopyPartRefValues(const From& from, To& to) {
  to.ExcelItemColumn = from.ExcelItemColumn;
  to.ExcelQtyColumn = from.ExcelQtyColumn;
  to.ExcelUserIdColumn = from.ExcelUserIdColumn;
  to.ExcelDescrColumn = from.ExcelDescrColumn;
  to.ExcelDescr2Column = from.ExcelDescr2Column;
  to.ExcelStandardColumn = from.ExcelStandardColumn;
  to.ExcelStandard2Column = from.ExcelStandard2Column;
  to.ExcelMaterialColumn = from.ExcelMaterialColumn;
  to.ExcelMaterial2Column = from.ExcelMaterial2Column;
  to.ExcelMassColumn = from.ExcelMassColumn;
  to.ExcelPriceColumn = from.ExcelPriceColumn;
  to.ExcelDimColumn = from.ExcelDimColumn;
  to.ExcelUser1Column = from.ExcelUser1Column;
  to.ExcelUser2Column = from.ExcelUser2Column;
  to.ExcelUser3Column = from.ExcelUser3Column;
  to.ExcelUser4Column = from.ExcelUser4Column;
  to.ExcelUser5Column = from.ExcelUser5Column;
  to.ExcelUser6Column = from.ExcelUser6Column;
  to.ExcelUser7Column = from.ExcelUser7Column;
  to.ExcelUser8Column = from.ExcelUser8Column;
  to.ExcelNameColumn = from.ExcelNameColumn;
}
