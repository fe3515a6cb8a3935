/*
 * Classifies the cell formats of a style part as text, date or locked, and adds date formats to it
 * on demand. Load reads the number format codes and then the cell formats into kinds_, whose index
 * is the style number, and the queries answer from that vector. DateVariant appends to the
 * document and to kinds_ together, so that both keep the same numbering. The table holds a pointer
 * and node handles into the caller's document, which must therefore outlive it.
 */
#include "engine/styles.h"

#include "engine/xml_util.h"

namespace sheet::engine {
namespace {

// The code itself reads dd\.mm\.yyyy. DateNumberFormatId compares it letter for letter, so a
// format spelled dd.mm.yyyy is not reused.
constexpr char kDateCode[] = "dd\\.mm\\.yyyy";
constexpr uint32_t kFirstCustomFormatId = 164;

// True when a custom code has a date or time part: d, m, y, h or s outside quoted texts,
// escaped characters and bracketed colours or locales ([h] and the like count).
bool CodeHasDateParts(const std::string& code) {
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      // Letters in quotes are plain text: "Stand" 0 has a d but is no date. With the closing quote
      // missing, the rest counts as text too.
      const size_t end = code.find('"', i + 1);
      if (end == std::string::npos) return false;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      // The character after one of these is literal, a width or a filler, so \d is no day.
      ++i;
    } else if (c == '[') {
      const size_t end = code.find(']', i + 1);
      if (end == std::string::npos) return false;
      // The search found a bracket at or after i + 1, so this index exists. Setting bit 0x20 turns
      // an ASCII capital into its small letter.
      const char first = static_cast<char>(code[i + 1] | 0x20);
      if (first == 'h' || first == 'm' || first == 's') return true;
      i = end;
    } else {
      const char lower = static_cast<char>(c | 0x20);
      if (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 's') {
        return true;
      }
    }
  }
  return false;
}

// A missing attribute reads as 0, which for numFmtId is the general format.
uint32_t UintAttr(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).as_uint(0);
}

}  // namespace

// A custom code decides alone; the id counts only without one.
bool IsTextNumberFormat(uint32_t id, const std::string* code) {
  if (code != nullptr) return *code == "@";
  return id == 49;
}

bool IsDateNumberFormat(uint32_t id, const std::string* code) {
  if (code != nullptr) return CodeHasDateParts(*code);
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// The codes must be read before the cell formats, which look them up by id. A null document leaves
// the table empty, and each style then answers as not text, not date and locked.
void StyleTable::Load(pugi::xml_document* doc) {
  doc_ = doc;
  kinds_.clear();
  codes_.clear();
  if (doc == nullptr) return;
  const pugi::xml_node root = doc->document_element();
  const pugi::xml_node numFmts = ChildByLocalName(root, "numFmts");
  for (pugi::xml_node fmt = numFmts.first_child(); fmt; fmt = fmt.next_sibling()) {
    if (LocalName(fmt) != "numFmt") continue;
    codes_[UintAttr(fmt, "numFmtId")] = fmt.attribute("formatCode").value();
  }
  cellXfs_ = ChildByLocalName(root, "cellXfs");
  for (pugi::xml_node xf = cellXfs_.first_child(); xf; xf = xf.next_sibling()) {
    // Skipping comments and other nodes keeps kinds_ in step with the style numbers, which count
    // xf elements only.
    if (LocalName(xf) != "xf") continue;
    const uint32_t id = UintAttr(xf, "numFmtId");
    const auto custom = codes_.find(id);
    const std::string* code = custom == codes_.end() ? nullptr : &custom->second;
    const pugi::xml_attribute locked = ChildByLocalName(xf, "protection").attribute("locked");
    kinds_.push_back({IsTextNumberFormat(id, code), IsDateNumberFormat(id, code),
                      !locked || locked.as_bool(true)});
  }
}

StyleTable::FormatKind StyleTable::KindOf(uint32_t style) const {
  return style < kinds_.size() ? kinds_[style] : FormatKind{};
}

bool StyleTable::IsTextFormat(uint32_t style) const { return KindOf(style).text; }

bool StyleTable::IsLocked(uint32_t style) const { return KindOf(style).locked; }
bool StyleTable::IsDateFormat(uint32_t style) const { return KindOf(style).date; }

// Reuses a format that has the code already, else adds one under the next free id: with custom ids
// 164 and 170 that is 171. Needs a loaded document, which DateVariant checks.
uint32_t StyleTable::DateNumberFormatId() {
  if (dateFormatId_ >= 0) return static_cast<uint32_t>(dateFormatId_);
  uint32_t next = kFirstCustomFormatId;
  for (const auto& [id, code] : codes_) {
    if (code == kDateCode) return static_cast<uint32_t>(dateFormatId_ = id);
    if (id >= next) next = id + 1;
  }
  pugi::xml_node root = doc_->document_element();
  const std::string prefix(NamePrefix(root));
  pugi::xml_node numFmts = ChildByLocalName(root, "numFmts");
  // The schema wants numFmts before the other children of the root.
  if (!numFmts) numFmts = root.prepend_child((prefix + "numFmts").c_str());
  pugi::xml_node fmt = numFmts.append_child((prefix + "numFmt").c_str());
  fmt.append_attribute("numFmtId") = next;
  fmt.append_attribute("formatCode") = kDateCode;
  // Counted afresh, with the new entry, so a wrong or missing stored count does no harm.
  uint32_t count = 0;
  for (pugi::xml_node n = numFmts.first_child(); n; n = n.next_sibling()) {
    count += LocalName(n) == "numFmt" ? 1 : 0;
  }
  if (pugi::xml_attribute attr = numFmts.attribute("count")) {
    attr = count;
  } else {
    numFmts.prepend_attribute("count") = count;
  }
  codes_[next] = kDateCode;
  dateFormatId_ = next;
  return next;
}

// Copies the format, so that font, fill, border and protection stay, and changes only the number
// format. The result is remembered, so each style gets one variant at most. Without a style part
// it returns `style` unchanged and remembers nothing.
uint32_t StyleTable::DateVariant(uint32_t style) {
  const auto known = dateVariants_.find(style);
  if (known != dateVariants_.end()) return known->second;
  if (doc_ == nullptr || !cellXfs_) return style;
  const uint32_t formatId = DateNumberFormatId();
  pugi::xml_node source;
  uint32_t index = 0;
  for (pugi::xml_node xf = cellXfs_.first_child(); xf; xf = xf.next_sibling()) {
    if (LocalName(xf) != "xf") continue;
    if (index++ == style) source = xf;
  }
  // A style number beyond the list has no source; it gets a bare xf whose ids are filled with 0
  // below.
  pugi::xml_node copy = source ? cellXfs_.append_copy(source)
                               : cellXfs_.append_child(
                                     (std::string(NamePrefix(cellXfs_)) + "xf").c_str());
  for (const char* name : {"numFmtId", "fontId", "fillId", "borderId"}) {
    if (!copy.attribute(name)) copy.append_attribute(name) = 0;
  }
  copy.attribute("numFmtId") = formatId;
  if (pugi::xml_attribute apply = copy.attribute("applyNumberFormat")) {
    apply = 1;
  } else {
    copy.append_attribute("applyNumberFormat") = 1;
  }
  // The size before the push is the new format's index: with formats 0 to 11 the variant is 12 and
  // the count becomes 13.
  const auto added = static_cast<uint32_t>(kinds_.size());
  kinds_.push_back({false, true, KindOf(style).locked});
  if (pugi::xml_attribute count = cellXfs_.attribute("count")) count = added + 1;
  dateVariants_[style] = added;
  modified_ = true;
  return added;
}

// Its single cell format has index 0, the style of cells that name none, so adding this part
// leaves their style numbers valid.
std::string StyleTable::MinimalStylePart() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
         "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
         "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" "
         "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
         "</cellStyles></styleSheet>";
}

}  // namespace sheet::engine
