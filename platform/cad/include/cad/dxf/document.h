#pragma once
// A DXF file as a sequence of records, each the span of text from one 0 group to the next.
// The document keeps the whole text, so that every record the program does not touch is
// written back byte for byte; it interprets only the file's structure (sections, tables,
// blocks), the handles and owners of records, and the header values it needs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/dxf/output.h"
#include "cad/dxf/tokenizer.h"
#include "cad/rx.h"

namespace dxf {

enum class Section : uint8_t { None, Header, Classes, Tables, Blocks, Entities, Objects, Other };

struct Record {
  uint32_t begin = 0;  // offset of its 0 group in the document's text
  uint32_t end = 0;    // offset just after its last group
  int line = 0;        // line of its 0 group
  uint32_t objectId = 0;  // the database object made from it by a drawing reader, 0 if none
  uint64_t handle = 0;    // group 5 (105 for DIMSTYLE) before the first subclass marker
  uint64_t owner = 0;     // the owner's handle (the 330 group outside 102 braces), 0 if none
  Section section = Section::None;

  // The value of the 0 group ("LINE", "SECTION", ...), trimmed.
  CAD_API std::string_view type() const;
  CAD_API void setType(std::string_view type);

 private:
  uint16_t typeIndex_ = 0;  // into a table of the record types seen (a few dozen in practice)
};

// A record's handle and its index in the document's records.
using HandleEntry = std::pair<uint64_t, uint32_t>;

// Line end and code layout of a file, used for groups that are written anew.
struct Style {
  std::string eol = "\r\n";
  bool padCodes = true;  // "  0" rather than "0"
};

// Told about each record while the document is parsed, so that a reader can use the groups
// the parser has just read instead of reading the record's text again.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Once, when the first HEADER section has been read and its version is one this reader
  // supports: the header values as Document gives them later. Not called otherwise.
  virtual void HeaderRead(std::string_view acadVersion, std::string_view dwgCodePage) = 0;
  // A record begins: its type, and the section it is in (None for a SECTION record).
  virtual void RecordBegins(std::string_view type, Section section) = 0;
  // Each group of the record being read, its 0 group first.
  virtual void Group(const DxfToken& token) = 0;
  // The record's groups are complete; its type, section, handle and owner are known.
  // `index` is its place in records(). Parsing may still fail afterwards; then nothing of
  // what the sink made is used.
  virtual void RecordRead(size_t index, const Record& record) = 0;
};

class CAD_API Document {
 public:
  // Reads the text (taking it over). Throws DxfError for a file that is not ASCII DXF of
  // R2000 to R2018 or is damaged in its structure; then nothing is kept.
  static Document Parse(std::string text);
  // The same for a text shared with the caller, who keeps it when parsing fails.
  static Document Parse(std::shared_ptr<const std::string> text);
  // The same, telling `sink` about every record as it is read.
  static Document Parse(std::shared_ptr<const std::string> text, RecordSink& sink);

  const std::string& text() const { return *text_; }
  const std::vector<Record>& records() const { return records_; }
  std::vector<Record>& records() { return records_; }
  std::string_view RecordText(const Record& record) const;
  // Every record with a handle, sorted by handle (handles are unique, Parse made sure),
  // handed over once to a reader; empty after that.
  std::vector<HandleEntry> TakeHandleIndex();
  const Style& style() const { return style_; }

  // Header values, as written (trimmed).
  const std::string& acadVersion() const { return acadVersion_; }
  const std::string& dwgCodePage() const { return dwgCodePage_; }
  // $HANDSEED as read, 0 when absent.
  uint64_t handseed() const { return handseed_; }
  // The bytes of the first $CLAYER (its group 8) as they stand, undecoded; empty when absent.
  const std::string& currentLayer() const { return currentLayer_; }
  // Index of the record of the HEADER section (its SECTION record holds every variable).
  size_t headerRecord() const { return headerRecord_; }

  // Bytes before the first 0 group (999 comments) and after 0/EOF.
  std::string_view prefix() const;
  std::string_view tail() const;

  // Writes the document unchanged.
  void WriteTo(DxfOutput& out) const;

 private:
  Document() = default;
  static Document Parse(std::shared_ptr<const std::string> text, RecordSink* sink);
  void ReadHeader(const Record& header);
  std::shared_ptr<const std::string> text_;  // on the heap: records point into it
  std::vector<Record> records_;
  std::vector<HandleEntry> handleIndex_;
  Style style_;
  std::string acadVersion_;
  std::string dwgCodePage_;
  uint64_t handseed_ = 0;
  std::string currentLayer_;
  size_t headerRecord_ = 0;
  size_t tailBegin_ = 0;
};

// True for the versions this reader supports: AC1015, AC1018, AC1021, AC1024, AC1027, AC1032.
CAD_API bool IsSupportedVersion(std::string_view acadVersion);

}  // namespace dxf
