#pragma once
// A workbook in memory, made from a template file: its sheets, names, cell formats and
// shared strings, and the writing of a copy as a workbook file. The template file is read
// once when the workbook is opened and never written.

#include <pugixml.hpp>

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cell_address.h"
#include "engine/package.h"
#include "engine/shared_strings.h"
#include "engine/sheet_doc.h"
#include "engine/styles.h"

namespace sheet::engine {

class WorkbookDoc {
 public:
  // Opens `path` (.xltx, .xltm, .xlsx, .xlsm by content). Fails with EngineError.
  static std::unique_ptr<WorkbookDoc> Open(const std::string& path);

  // Sheets are counted in tab order, worksheets and other sheets alike.
  size_t SheetCount() const { return sheets_.size(); }
  bool IsWorksheet(size_t sheet) const { return sheets_[sheet].doc != nullptr; }
  const std::string& SheetName(size_t sheet) const { return sheets_[sheet].name; }
  // The worksheets in tab order, as sheet indices.
  std::vector<size_t> Worksheets() const;
  // The worksheet after `sheet` in tab order, if any.
  std::optional<size_t> NextWorksheet(size_t sheet) const;

  // The sheet that is active in the workbook's first view (its first sheet when the view
  // names none or names none that exists).
  size_t ActiveSheet() const;
  // Makes `sheet` the active sheet; fails for a hidden sheet.
  void Activate(size_t sheet);

  // Renames `sheet` after the spreadsheet application's rules and points the references in
  // defined names and in the formulas of every worksheet at the new name. Fails when the
  // name changes and the workbook's structure is protected.
  void RenameSheet(size_t sheet, const std::string& name);

  // Puts a text into a cell: whole numbers and dd.mm.yyyy dates become numbers, other
  // texts stay texts; an empty text empties the cell. The cell keeps its style. Every Put
  // fails, changing nothing, for a locked cell of a protected sheet.
  void PutText(size_t sheet, CellPos pos, std::string_view text);
  void PutNumber(size_t sheet, CellPos pos, int64_t value);
  void PutBool(size_t sheet, CellPos pos, bool value);

  // The sheet's print area in A1 form without the sheet's name ("$A$1:$H$60", areas
  // separated by commas); empty when the sheet has none.
  std::string PrintArea(size_t sheet) const;
  // Sets the print area (the sheet's defined name _xlnm.Print_Area, written with the sheet's
  // current name); an empty text removes it. Fails for a text that is no list of areas.
  void SetPrintArea(size_t sheet, const std::string& area);

  // True when the workbook carries macros; its copies are .xlsm files then.
  bool MacroEnabled() const { return macroEnabled_; }

  // Writes the workbook to `target` through a temporary file in the target's folder.
  void SaveCopyAs(const std::string& target);

 private:
  struct Sheet {
    std::string name;
    pugi::xml_node node;        // <sheet> in the workbook part
    std::unique_ptr<SheetDoc> doc;  // worksheets only
  };
  struct Relation {
    std::string id;
    std::string type;
    std::string entry;  // resolved entry name, empty when external or missing
  };

  WorkbookDoc() = default;
  void LoadPackageParts();
  void LoadSheets(const std::vector<Relation>& relations);
  void FailUnlessParsed(const std::string& entry, const std::string& problem) const;
  void ParseInto(pugi::xml_document& doc, const std::string& entry);
  std::unique_ptr<pugi::xml_document> ParsePart(const std::string& entry);
  std::vector<Relation> ReadRelations(const std::string& sourcePart, pugi::xml_document& doc,
                                      std::string* relsEntry);
  void EnsureStylePart();
  Cell& TakeCell(size_t sheet, CellPos pos);
  void RewriteSheetReferences(const std::string& oldName, const std::string& newName);
  void LoadCharts();
  void RewriteChartReferences(const std::string& oldName, const std::string& newName);
  std::string AddWorkbookPart(const std::string& fileName, const std::string& relType,
                              const std::string& contentType);
  void PrepareForSaving(Package::Changes& changes);
  void CheckTarget(const std::string& target) const;
  pugi::xml_node WorkbookView(bool create);
  pugi::xml_node PrintAreaName(size_t sheet) const;

  std::unique_ptr<Package> package_;
  std::string workbookEntry_;
  std::string workbookRelsEntry_;
  std::string contentTypesEntry_;
  pugi::xml_document contentTypes_;
  pugi::xml_document workbook_;
  pugi::xml_document workbookRels_;
  std::unique_ptr<pugi::xml_document> stylesDoc_;
  std::unique_ptr<pugi::xml_document> stringsDoc_;
  std::string stylesEntry_;
  std::string stringsEntry_;
  std::string calcChainEntry_;
  bool stylesCreated_ = false;
  bool stringsCreated_ = false;
  bool macroEnabled_ = false;
  bool cellsWritten_ = false;
  bool date1904_ = false;
  bool structureLocked_ = false;  // <workbookProtection lockStructure="1">
  dev_t templateDevice_ = 0;
  ino_t templateInode_ = 0;
  std::vector<Sheet> sheets_;
  // Chart parts, parsed when a rename reaches them; written when a reference changed.
  std::map<std::string, std::unique_ptr<pugi::xml_document>> charts_;
  std::set<std::string> changedCharts_;
  StyleTable styles_;
  SharedStrings strings_;
};

}  // namespace sheet::engine
