#include "engine/stored_rows.h"

#include <array>

namespace sheet::engine {
namespace {

constexpr size_t kNone = std::string_view::npos;

// True when `what` stands at `at` (which may lie past the end).
bool StandsAt(std::string_view s, size_t at, std::string_view what) {
  return at <= s.size() && s.substr(at).starts_with(what);
}

// Byte classes by table: the scan passes over every byte of the sheet's data once.
enum : uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kPlain = 8, kTagStop = 16 };
constexpr std::array<uint8_t, 256> kClass = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool start = letter || c == '_' || c == ':';
    uint8_t k = 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') k |= kSpace;
    if (start) k |= kNameStart | kNameChar;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') k |= kNameChar;
    // A byte a value of the run may hold: ASCII that needs no reference, so that it reads
    // the same in whatever encoding the part declares and pugixml writes it as it stands.
    // Quotes are no plain bytes: the scan stops at them to see whether they end the value.
    const bool plain = c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'' &&
                       (c >= 0x20 || c == '\t' || c == '\n' || c == '\r');
    if (plain) k |= kPlain;
    if (c == '>' || c == '"' || c == '\'') k |= kTagStop;
    classes[static_cast<size_t>(c)] = k;
  }
  return classes;
}();

bool Is(char c, uint8_t k) { return (kClass[static_cast<unsigned char>(c)] & k) != 0; }
bool IsSpace(char c) { return Is(c, kSpace); }
bool IsNameStart(char c) { return Is(c, kNameStart); }
bool IsNameChar(char c) { return Is(c, kNameChar); }

// A number of at most nine digits and nothing else.
std::optional<uint32_t> Digits(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

struct Attribute {
  std::string_view name;
  std::string_view value;
  char quote = '"';
};

// Reads the attributes of the start tag whose name ends at `at`, calling `take` for each;
// `at` ends after the tag ('>' or "/>"), `empty` tells "/>". False for any other form.
template <typename Take>
bool ReadAttributes(std::string_view s, size_t& at, bool& empty, Take&& take) {
  for (;;) {
    const size_t blank = at;
    while (at < s.size() && IsSpace(s[at])) ++at;
    if (at >= s.size()) return false;
    if (s[at] == '>' || s[at] == '/') {
      empty = s[at] == '/';
      if (empty && (at + 1 >= s.size() || s[at + 1] != '>')) return false;
      at += empty ? 2 : 1;
      return true;
    }
    if (at == blank || !IsNameStart(s[at])) return false;
    const size_t nameStart = at;
    while (at < s.size() && IsNameChar(s[at])) ++at;
    Attribute attr;
    attr.name = s.substr(nameStart, at - nameStart);
    while (at < s.size() && IsSpace(s[at])) ++at;
    if (at >= s.size() || s[at] != '=') return false;
    ++at;
    while (at < s.size() && IsSpace(s[at])) ++at;
    if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) return false;
    attr.quote = s[at++];
    const size_t valueStart = at;
    for (;;) {
      while (at < s.size() && Is(s[at], kPlain)) ++at;
      if (at >= s.size()) return false;
      if (s[at] == attr.quote) break;
      if (s[at] != '"' && s[at] != '\'') return false;
      ++at;  // the other quote
    }
    attr.value = s.substr(valueStart, at - valueStart);
    ++at;
    if (!take(attr)) return false;
  }
}

// A row read in full, whose bytes the next rows may repeat but for their number: the rows
// below a template's last line mostly do, and are then known by two comparisons.
struct RowPattern {
  std::string_view before;  // up to the number
  std::string_view after;   // from the end of the number to the end of the row
  uint32_t style = 0;
  bool styled = false;
};

// Reads the row starting at `at` (its '<') in the run's form into `row` and `pattern`.
bool ReadPlainRow(std::string_view s, size_t at, std::string_view rowName, StoredRow& row,
                  RowPattern& pattern) {
  row = StoredRow{};
  size_t numberAt = 0;
  size_t numberEnd = 0;
  row.begin = static_cast<uint32_t>(at);
  at += 1 + rowName.size();
  bool numbered = false;
  bool styleSeen = false;
  bool formatSeen = false;
  bool customFormat = false;
  uint32_t style = 0;
  bool empty = false;
  const bool read = ReadAttributes(s, at, empty, [&](const Attribute& attr) {
    // The attributes the index reads must be there once: pugixml reads the first of
    // several, and such a row is left to it.
    if (attr.name == "r" || attr.name == "s") {
      bool& seen = attr.name == "r" ? numbered : styleSeen;
      const std::optional<uint32_t> value = Digits(attr.value);
      if (seen || !value) return false;
      seen = true;
      (attr.name == "r" ? row.number : style) = *value;
      if (attr.name == "r") {
        numberAt = static_cast<size_t>(attr.value.data() - s.data());
        numberEnd = numberAt + attr.value.size();
      }
    }
    if (attr.name == "customFormat") {
      if (formatSeen) return false;
      formatSeen = true;
      customFormat = attr.value == "1" || attr.value == "true";
    }
    return true;
  });
  if (!read || !numbered) return false;
  if (!empty) {
    // No content: the end tag follows at once.
    if (!StandsAt(s, at, "</") || !StandsAt(s, at + 2, rowName)) return false;
    at += 2 + rowName.size();
    while (at < s.size() && IsSpace(s[at])) ++at;
    if (at >= s.size() || s[at] != '>') return false;
    ++at;
  }
  row.end = static_cast<uint32_t>(at);
  row.styled = customFormat;
  row.style = customFormat ? style : 0;
  pattern = {s.substr(row.begin, numberAt - row.begin), s.substr(numberEnd, at - numberEnd),
             row.style, row.styled};
  return true;
}

// The row at `at` when it is the pattern's row with another number.
bool RepeatsPattern(std::string_view s, size_t at, const RowPattern& pattern, StoredRow& row) {
  if (pattern.before.empty() || !StandsAt(s, at, pattern.before)) return false;
  const size_t numberAt = at + pattern.before.size();
  size_t end = numberAt;
  uint32_t number = 0;  // at most nine digits
  while (end < s.size() && end - numberAt < 9 && s[end] >= '0' && s[end] <= '9') {
    number = number * 10 + static_cast<uint32_t>(s[end] - '0');
    ++end;
  }
  if (end == numberAt || !StandsAt(s, end, pattern.after)) return false;
  row = StoredRow{};
  row.number = number;
  row.begin = static_cast<uint32_t>(at);
  row.end = static_cast<uint32_t>(end + pattern.after.size());
  row.style = pattern.style;
  row.styled = pattern.styled;
  return true;
}

std::string_view LocalPart(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == kNone ? name : name.substr(colon + 1);
}

bool AllSpace(std::string_view text) {
  for (const char c : text) {
    if (!IsSpace(c)) return false;
  }
  return true;
}

// Passes over markup that is no element: a processing instruction, comment or CDATA
// section starting at `at`; `at` ends after it. False when it does not end.
bool SkipOther(std::string_view s, size_t& at) {
  struct Form {
    std::string_view open;
    std::string_view close;
  };
  static constexpr Form kForms[] = {{"<?", "?>"}, {"<!--", "-->"}, {"<![CDATA[", "]]>"}};
  for (const Form& form : kForms) {
    if (!StandsAt(s, at, form.open)) continue;
    const size_t end = s.find(form.close, at + form.open.size());
    if (end == kNone) return false;
    at = end + form.close.size();
    return true;
  }
  return false;
}

}  // namespace

std::optional<StoredRun> FindStoredRun(std::string_view s) {
  size_t at = 0;
  int depth = 0;  // open elements
  bool inData = false;
  std::string_view dataName;
  std::string rowName;
  StoredRun run;
  RowPattern pattern;
  bool open = false;  // rows read since the last thing that was no run row
  for (;;) {
    const size_t lt = s.find('<', at);
    if (lt == kNone) return std::nullopt;
    if (inData && !AllSpace(s.substr(at, lt - at))) open = false;
    at = lt;
    // Within a run the next row mostly repeats the row before it but for its number; the
    // checks below would come to the same comparison.
    if (open && inData && depth == 2) {
      StoredRow row;
      if (RepeatsPattern(s, at, pattern, row)) {
        run.rows.push_back(row);
        at = row.end;
        continue;
      }
    }
    if (StandsAt(s, at, "<?") || StandsAt(s, at, "<!")) {
      if (!SkipOther(s, at)) return std::nullopt;  // a document type too
      open = false;
      continue;
    }
    const bool closing = StandsAt(s, at, "</");
    const size_t nameStart = at + (closing ? 2 : 1);
    size_t nameEnd = nameStart;
    while (nameEnd < s.size() && IsNameChar(s[nameEnd])) ++nameEnd;
    if (nameEnd == nameStart) return std::nullopt;
    const std::string_view name = s.substr(nameStart, nameEnd - nameStart);
    if (closing) {
      size_t gt = nameEnd;
      while (gt < s.size() && IsSpace(s[gt])) ++gt;
      if (gt >= s.size() || s[gt] != '>') return std::nullopt;
      if (--depth < 0) return std::nullopt;
      if (inData && depth == 1) {
        if (name != dataName || !open || run.rows.empty()) return std::nullopt;
        run.end = at;
        return run;
      }
      at = gt + 1;
      continue;
    }
    if (inData && depth == 2) {
      StoredRow row;
      if (name == rowName &&
          (RepeatsPattern(s, at, pattern, row) || ReadPlainRow(s, at, rowName, row, pattern))) {
        if (!open) {
          open = true;
          run.rows.clear();
          run.begin = at;
        }
        run.rows.push_back(row);
        at = row.end;
        continue;
      }
      open = false;
    }
    // Any other start tag: passed over to its end, values in quotes as they are.
    size_t gt = nameEnd;
    for (;;) {
      while (gt < s.size() && !Is(s[gt], kTagStop)) ++gt;
      if (gt >= s.size()) return std::nullopt;
      if (s[gt] == '>') break;
      gt = s.find(s[gt], gt + 1);  // the end of a quoted value
      if (gt == kNone) return std::nullopt;
      ++gt;
    }
    const bool empty = s[gt - 1] == '/';
    if (depth == 1 && !inData && LocalPart(name) == "sheetData") {
      // The first sheetData below the root is the sheet's data, as the index takes it.
      if (empty) return std::nullopt;
      inData = true;
      dataName = name;
      rowName = std::string(name.substr(0, name.size() - LocalPart(name).size())) + "row";
    }
    if (!empty) ++depth;
    at = gt + 1;
  }
}

void AppendStoredAttributes(std::string& out, std::string_view row) {
  size_t at = 1;
  while (at < row.size() && IsNameChar(row[at])) ++at;
  bool empty = false;
  ReadAttributes(row, at, empty, [&](const Attribute& attr) {
    if (attr.name == "r" || attr.name == "spans") return true;
    out += ' ';
    out += attr.name;
    out += '=';
    out += attr.quote;
    out += attr.value;
    out += attr.quote;
    return true;
  });
}

}  // namespace sheet::engine
