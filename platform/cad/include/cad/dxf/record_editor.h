#pragma once
// Changes the groups of one record and writes it again. Groups that are not changed keep
// their text exactly (code layout, value text, line ends); new groups follow the file's style.

#include <string>
#include <string_view>
#include <vector>

#include "cad/dxf/document.h"
#include "cad/rx.h"

namespace dxf {

struct EditableGroup {
  int code = 0;
  std::string_view codeText;  // as read; empty for a new group
  std::string_view codeEol;
  std::string value;          // the value text as it goes into the file
  std::string_view valueEol;
  int line = 0;               // 0 for a new group
  std::string_view read;      // the value as read, in the record's text; null for a new group
};

class CAD_API RecordEditor {
 public:
  // The groups of `recordText` (a record's span of its document's text, which must outlive
  // the editor); `firstLine` numbers its lines in errors.
  RecordEditor(std::string_view recordText, int firstLine, const Style& style);
  // An empty record, to be filled with Append.
  explicit RecordEditor(const Style& style);

  std::vector<EditableGroup>& groups() { return groups_; }
  const std::vector<EditableGroup>& groups() const { return groups_; }
  // Index of the first group with `code` at or after `from`; npos if none.
  size_t Find(int code, size_t from = 0) const;
  // Sets the value of group `index`; the group keeps its code layout and line ends.
  void SetValue(size_t index, std::string value);
  void Insert(size_t index, int code, std::string value);
  void Append(int code, std::string value) { Insert(groups_.size(), code, std::move(value)); }
  void Erase(size_t index) { groups_.erase(groups_.begin() + static_cast<long>(index)); }

  // Writes the groups; one that still stands as it was read goes out as its span of the
  // record's text.
  void WriteTo(DxfOutput& out) const;
  std::string ToText() const;

 private:
  const Style* style_;
  std::vector<EditableGroup> groups_;
};

}  // namespace dxf
