#pragma once
// The cell formats of a workbook's style part, as far as writing values needs them:
// which formats hold text or dates, and a date variant of a format for a date put into
// a cell whose format is no date format.

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sheet::engine {

class StyleTable {
 public:
  // Reads the cell formats of `doc` (the parsed style part). A workbook without a style
  // part has only the default format 0; pass an empty document then.
  void Load(pugi::xml_document* doc);

  bool IsTextFormat(uint32_t style) const;
  bool IsDateFormat(uint32_t style) const;
  // True unless the format's protection says locked="0": a cell is locked by default, and
  // so is a cell whose format the table does not hold.
  bool IsLocked(uint32_t style) const;

  // A cell format like `style` whose number format shows a date as dd.mm.yyyy; added to
  // the style part on first use.
  uint32_t DateVariant(uint32_t style);

  // True when DateVariant added formats, so that the style part must be written.
  bool Modified() const { return modified_; }

  // A minimal style part for a workbook that has none.
  static std::string MinimalStylePart();

 private:
  struct FormatKind {
    bool text = false;
    bool date = false;
    bool locked = true;
  };
  FormatKind KindOf(uint32_t style) const;
  uint32_t DateNumberFormatId();

  pugi::xml_document* doc_ = nullptr;
  pugi::xml_node cellXfs_;
  std::vector<FormatKind> kinds_;            // per cell format
  std::map<uint32_t, std::string> codes_;    // custom number format id -> code
  std::map<uint32_t, uint32_t> dateVariants_;
  int64_t dateFormatId_ = -1;
  bool modified_ = false;
};

// Classifies a number format by its id and (custom) code.
bool IsTextNumberFormat(uint32_t id, const std::string* code);
bool IsDateNumberFormat(uint32_t id, const std::string* code);

}  // namespace sheet::engine
