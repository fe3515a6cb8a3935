#include "cad/dxf/document.h"

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <optional>

#include "cad/dxf/text_format.h"

namespace dxf {
namespace {

constexpr std::array<std::string_view, 6> kSupportedVersions = {
    "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};

Section SectionOfName(std::string_view name) {
  if (name == "HEADER") return Section::Header;
  if (name == "CLASSES") return Section::Classes;
  if (name == "TABLES") return Section::Tables;
  if (name == "BLOCKS") return Section::Blocks;
  if (name == "ENTITIES") return Section::Entities;
  if (name == "OBJECTS") return Section::Objects;
  return Section::Other;
}

uint64_t RequireHandle(const DxfToken& token) {
  const std::optional<uint64_t> handle = ParseHandle(token.value);
  if (!handle) throw DxfError(token.line + 1, "ungültiges Handle \"" + Printable(token.value) + "\"");
  return *handle;
}

// Follows the nesting of sections, tables and blocks and rejects what breaks it.
class StructureChecker {
 public:
  // Called for every record with its type and, for SECTION, the section's name.
  Section Enter(const Record& record, std::string_view sectionName) {
    const std::string_view type = record.type();
    if (section_ == Section::None) {
      if (type == "EOF") {
        ended_ = true;
        return Section::None;
      }
      if (type != "SECTION") Fail(record, "SECTION erwartet, " + Quoted(type) + " gefunden");
      if (sectionName.empty()) Fail(record, "Abschnitt ohne Namen");
      section_ = SectionOfName(sectionName);
      return section_;
    }
    if (type == "SECTION" || type == "EOF") Fail(record, "ENDSEC fehlt");
    const Section current = section_;
    if (type == "ENDSEC") {
      if (inTable_) Fail(record, "ENDTAB fehlt");
      if (inBlock_) Fail(record, "ENDBLK fehlt");
      section_ = Section::None;
    } else if (current == Section::Tables && type == "TABLE") {
      if (inTable_) Fail(record, "ENDTAB fehlt");
      inTable_ = true;
    } else if (current == Section::Tables && type == "ENDTAB") {
      if (!inTable_) Fail(record, "ENDTAB ohne TABLE");
      inTable_ = false;
    } else if (current == Section::Blocks && type == "BLOCK") {
      if (inBlock_) Fail(record, "ENDBLK fehlt");
      inBlock_ = true;
    } else if (current == Section::Blocks && type == "ENDBLK") {
      if (!inBlock_) Fail(record, "ENDBLK ohne BLOCK");
      inBlock_ = false;
    }
    return current;
  }
  bool ended() const { return ended_; }
  // The section the next record is in, if it is no SECTION record.
  Section current() const { return section_; }

 private:
  static std::string Quoted(std::string_view text) { return "\"" + Printable(text) + "\""; }
  [[noreturn]] static void Fail(const Record& record, const std::string& reason) {
    throw DxfError(record.line, reason);
  }
  Section section_ = Section::None;
  bool inTable_ = false;
  bool inBlock_ = false;
  bool ended_ = false;
};

// Collects what a record says about itself while its groups go by.
class RecordScanner {
 public:
  void Start(Record& record, const DxfToken& zero) {
    record_ = &record;
    record.begin = static_cast<uint32_t>(zero.begin);
    record.line = zero.line;
    record.setType(zero.trimmed());
    braces_ = 0;
    // A SECTION record holds the whole header, whose variables include handles ($HANDSEED)
    // that name no record.
    subclassSeen_ = record.type() == "SECTION";
    ownerSeen_ = false;
    sectionName_ = {};
    first_ = true;
  }
  void Group(const DxfToken& token) {
    if (first_ && token.code == 2) sectionName_ = token.trimmed();
    first_ = false;
    if (subclassSeen_) return;
    switch (token.code) {
      case 100:
        subclassSeen_ = true;
        break;
      case 102:
        braces_ += token.trimmed().starts_with("{") ? 1 : token.trimmed() == "}" ? -1 : 0;
        break;
      case 5:
      case 105:
        if (record_->handle == 0 && braces_ == 0) record_->handle = HandleOf(token);
        break;
      case 330:
        if (!ownerSeen_ && braces_ == 0) {
          record_->owner = RequireHandle(token);
          ownerSeen_ = true;
        }
        break;
      default:
        break;
    }
  }
  std::string_view sectionName() const { return sectionName_; }

 private:
  static uint64_t HandleOf(const DxfToken& token) {
    const uint64_t handle = RequireHandle(token);
    if (handle == 0) throw DxfError(token.line + 1, "ungültiges Handle \"0\"");
    return handle;
  }
  Record* record_ = nullptr;
  int braces_ = 0;
  bool subclassSeen_ = false;
  bool ownerSeen_ = false;
  bool first_ = true;
  std::string_view sectionName_;
};

// Every record that becomes an object has a handle here; files without them are read
// through a rebuilt text that gives them handles that fit with the others.
void RequireHandle(const Record& record) {
  if (record.handle != 0) return;
  const bool objects = record.section == Section::Tables || record.section == Section::Blocks ||
                       record.section == Section::Entities || record.section == Section::Objects;
  const std::string_view type = record.type();
  if (objects && type != "ENDTAB" && type != "ENDSEC" && type != "SECTION") {
    throw DxfError(record.line, "Objekt " + Printable(type) + " ohne Handle");
  }
}

// Sorts entries that mostly stand in order already: those that keep the order go first as
// they are, the few others are sorted and merged in. Equal handles stay in record order.
void SortMostlyOrdered(std::vector<HandleEntry>& handles) {
  std::vector<HandleEntry> ordered, others;
  ordered.reserve(handles.size());
  for (const HandleEntry& entry : handles) {
    if (ordered.empty() || ordered.back() < entry) {
      ordered.push_back(entry);
    } else {
      others.push_back(entry);
    }
  }
  std::sort(others.begin(), others.end());
  handles.clear();
  std::merge(ordered.begin(), ordered.end(), others.begin(), others.end(), std::back_inserter(handles));
}

// The records with a handle, sorted by handle and then by record; rejects a handle that two
// records have. Files mostly list their handles rising or falling, which needs little sorting.
std::vector<HandleEntry> SortedHandles(const std::vector<Record>& records) {
  std::vector<HandleEntry> handles;
  handles.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].handle != 0) handles.emplace_back(records[i].handle, static_cast<uint32_t>(i));
  }
  // Falling handles: reversed, they rise (equal ones are put back in record order).
  size_t falls = 0;
  for (size_t i = 1; i < handles.size(); ++i) falls += handles[i].first < handles[i - 1].first ? 1 : 0;
  if (falls > handles.size() / 2) std::reverse(handles.begin(), handles.end());
  if (!std::is_sorted(handles.begin(), handles.end())) SortMostlyOrdered(handles);
  for (size_t i = 1; i < handles.size(); ++i) {
    if (handles[i].first == handles[i - 1].first) {
      throw DxfError(std::max(records[handles[i].second].line, records[handles[i - 1].second].line),
                     "Handle " + FormatHandle(handles[i].first) + " kommt doppelt vor");
    }
  }
  return handles;
}

// The names of the record types by index, read on every question about a record's type;
// zero-initialised, so that only the pages of the types seen are ever touched.
constinit std::array<std::string_view, 0x10000> gTypeNames{};

// Record types, each kept once: a drawing has hundreds of thousands of records but only a
// few dozen types. Unusually long types, and any beyond the table's bound, share one entry.
class RecordTypes {
 public:
  static RecordTypes& Instance() {
    static RecordTypes types;
    return types;
  }
  uint16_t IndexOf(std::string_view type) {
    if (type.size() > kMaxTypeLength) return kOther;
    // Records of one type mostly follow each other.
    if (last_ != 0 && gTypeNames[last_] == type) return last_;
    const auto found = index_.find(std::string(type));
    if (found != index_.end()) return last_ = found->second;
    if (names_.size() >= 0xFFFF) return kOther;
    names_.emplace_back(type);
    const auto index = static_cast<uint16_t>(names_.size() - 1);
    gTypeNames[index] = names_.back();
    index_.emplace(names_.back(), index);
    return last_ = index;
  }

 private:
  static constexpr size_t kMaxTypeLength = 64;
  static constexpr uint16_t kOther = 1;
  RecordTypes() {
    names_.emplace_back("");
    names_.emplace_back("?");
    gTypeNames[kOther] = names_.back();
  }
  std::deque<std::string> names_;
  std::unordered_map<std::string, uint16_t> index_;
  uint16_t last_ = 0;
};

}  // namespace

std::string_view Record::type() const { return gTypeNames[typeIndex_]; }

void Record::setType(std::string_view type) { typeIndex_ = RecordTypes::Instance().IndexOf(type); }

bool IsSupportedVersion(std::string_view acadVersion) {
  return std::find(kSupportedVersions.begin(), kSupportedVersions.end(),
                   TrimBlanks(acadVersion)) != kSupportedVersions.end();
}

std::vector<HandleEntry> Document::TakeHandleIndex() {
  std::vector<HandleEntry> index = std::move(handleIndex_);
  handleIndex_.clear();
  return index;
}

std::string_view Document::RecordText(const Record& record) const {
  return std::string_view(*text_).substr(record.begin, record.end - record.begin);
}

std::string_view Document::prefix() const {
  return std::string_view(*text_).substr(0, records_.empty() ? 0 : records_.front().begin);
}

std::string_view Document::tail() const { return std::string_view(*text_).substr(tailBegin_); }

void Document::WriteTo(DxfOutput& out) const {
  out.Write(std::string_view(*text_).substr(0, tailBegin_));
  out.Write(tail());
}

void Document::ReadHeader(const Record& header) {
  DxfTokenizer tokens(RecordText(header), 0, header.line);
  DxfToken token;
  std::string_view variable;
  bool currentLayerSeen = false;
  while (tokens.Next(token)) {
    if (token.code == 9) {
      variable = token.trimmed();
      continue;
    }
    if (variable == "$ACADVER" && token.code == 1) acadVersion_ = std::string(token.trimmed());
    if (variable == "$DWGCODEPAGE" && token.code == 3) dwgCodePage_ = std::string(token.trimmed());
    if (variable == "$HANDSEED" && token.code == 5) {
      handseed_ = RequireHandle(token);
    }
    if (variable == "$CLAYER" && token.code == 8 && !currentLayerSeen) {
      currentLayer_ = std::string(token.value);
      currentLayerSeen = true;
    }
    variable = {};
  }
  if (!IsSupportedVersion(acadVersion_)) {
    throw DxfError(header.line, acadVersion_.empty()
                                    ? "DXF-Version ($ACADVER) fehlt"
                                    : "DXF-Version " + Printable(acadVersion_) +
                                          " wird nicht unterstützt (nur R2000 bis R2018)");
  }
}

Document Document::Parse(std::string text) {
  return Parse(std::make_shared<const std::string>(std::move(text)));
}

Document Document::Parse(std::shared_ptr<const std::string> text) {
  return Parse(std::move(text), nullptr);
}

Document Document::Parse(std::shared_ptr<const std::string> text, RecordSink& sink) {
  return Parse(std::move(text), &sink);
}

Document Document::Parse(std::shared_ptr<const std::string> text, RecordSink* sink) {
  if (text->size() > kMaxFileSize) throw DxfError(1, "Datei zu groß (mehr als 1 GiB)");
  if (text->starts_with("AutoCAD Binary DXF")) {
    throw DxfError(1, "binäre DXF-Datei (nur ASCII-DXF wird gelesen)");
  }
  Document doc;
  doc.text_ = std::move(text);
  const std::string_view all(*doc.text_);
  const size_t start = all.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  DxfTokenizer tokens(all, start);
  DxfToken token;
  StructureChecker structure;
  RecordScanner scanner;
  bool headerSeen = false;
  // The header is read as soon as it is complete, so that the sink knows the drawing's
  // encoding; what it finds wrong is raised where it was before, after the structure.
  std::optional<DxfError> headerError;
  auto finishRecord = [&](size_t end) {
    Record& record = doc.records_.back();
    record.end = static_cast<uint32_t>(end);
    record.section = structure.Enter(record, scanner.sectionName());
    if (record.type() == "SECTION" && record.section == Section::Header && !headerSeen) {
      doc.headerRecord_ = doc.records_.size() - 1;
      headerSeen = true;
      try {
        doc.ReadHeader(record);
        if (sink) sink->HeaderRead(doc.acadVersion_, doc.dwgCodePage_);
      } catch (const DxfError& error) {
        headerError = error;
      }
    }
    if (sink) sink->RecordRead(doc.records_.size() - 1, record);
  };
  try {
    while (!structure.ended() && tokens.Next(token)) {
      if (token.code != 0) {
        if (doc.records_.empty() && token.code != 999) throw DxfError(token.line, "keine DXF-Datei");
        if (!doc.records_.empty()) {
          scanner.Group(token);
          if (sink) sink->Group(token);
        }
        continue;
      }
      if (!doc.records_.empty()) finishRecord(token.begin);
      if (doc.records_.empty()) {
        doc.style_.eol = token.codeEol.empty() ? "\r\n" : std::string(token.codeEol);
        doc.style_.padCodes = token.codeText != "0";
      }
      doc.records_.emplace_back();
      scanner.Start(doc.records_.back(), token);
      if (sink) {
        sink->RecordBegins(doc.records_.back().type(), structure.current());
        sink->Group(token);
      }
      // Whatever follows 0/EOF is kept as it is, not read.
      if (doc.records_.back().type() == "EOF") finishRecord(token.end);
    }
  } catch (const DxfError& error) {
    if (doc.records_.empty()) throw DxfError(error.line(), "keine DXF-Datei");
    throw;
  }
  if (doc.records_.empty()) throw DxfError(1, "keine DXF-Datei");
  if (!structure.ended()) throw DxfError(tokens.line(), "Datei endet vor 0/EOF (unvollständig)");
  doc.tailBegin_ = doc.records_.back().end;
  if (!headerSeen) throw DxfError(1, "HEADER-Abschnitt fehlt");
  if (headerError) throw *headerError;
  doc.handleIndex_ = SortedHandles(doc.records_);
  for (const Record& record : doc.records_) RequireHandle(record);
  doc.records_.shrink_to_fit();
  return doc;
}

}  // namespace dxf
