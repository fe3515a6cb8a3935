/*
 * Checks proposed sheet names and rewrites formulas when a sheet is renamed. RenameSheetInFormula
 * lets FindSheetRefs scan the formula once from left to right, compares the unquoted names it
 * collected with the old name, and rebuilds the text around the spans that match. FormulaSheetName
 * is the counterpart of the scan: it turns a bare name into the plain or quoted form. No state is
 * kept between calls.
 */
#include "engine/sheet_names.h"

#include <vector>

#include "engine/cell_address.h"
#include "engine/cell_text.h"
#include "os/text.h"

namespace sheet::engine {
namespace {

// The message in SheetNameProblem spells out this limit, so the two change together.
constexpr size_t kMaxSheetNameLength = 31;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A character that may stand in an unquoted sheet name of a formula.
bool IsNameChar(char c) {
  // The bytes of a non-ASCII UTF-8 character are all 0x80 or above, so such letters stay within
  // one name without decoding; the cast matters where char is signed.
  return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool LooksLikeReference(std::string_view name) {
  if (ParseCellAddress(name)) return true;
  const std::string folded = os::FoldCase(name);
  if (folded == "true" || folded == "false" || folded == "r" || folded == "c") return true;
  // R1C1 forms: R12, C3, R1C2.
  if ((folded[0] == 'r' || folded[0] == 'c') && folded.size() > 1 && IsDigit(folded[1])) {
    // Only the character after r or c is checked, so "R2D2" is quoted as well, which a formula
    // accepts.
    return true;
  }
  return false;
}

// One sheet reference found in a formula: the span it takes (without the '!') and the
// one or two sheet names of it.
struct SheetRef {
  size_t begin = 0;
  size_t end = 0;
  std::vector<std::string> names;
};

std::string Unquote(std::string_view quoted) {
  std::string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    out += quoted[i];
    if (quoted[i] == '\'' && i + 1 < quoted.size() && quoted[i + 1] == '\'') ++i;
  }
  return out;
}

std::vector<std::string> SplitNames(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return {text};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

// Scans a quoted name starting at `i` (on the apostrophe); returns the index after the
// closing apostrophe, or npos when it is not closed.
size_t SkipQuoted(std::string_view f, size_t i) {
  for (size_t k = i + 1; k < f.size(); ++k) {
    if (f[k] != '\'') continue;
    if (k + 1 < f.size() && f[k + 1] == '\'') {
      ++k;
      continue;
    }
    return k + 1;
  }
  return std::string_view::npos;
}

// The refs come out in ascending order without overlaps, which RenameSheetInFormula relies on when
// it copies the text between them. An unclosed bracket or apostrophe ends the scan with what was
// found so far.
std::vector<SheetRef> FindSheetRefs(std::string_view f) {
  std::vector<SheetRef> refs;
  bool external = false;  // the name follows a [workbook] prefix
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"') {
      size_t k = i + 1;
      while (k < f.size() && !(f[k] == '"' && (k + 1 >= f.size() || f[k + 1] != '"'))) {
        // A doubled quote stands for one inside the text, so both are passed together: in "a""b" k
        // goes 1, 2, 4, 5 and stops at the last quote.
        k += f[k] == '"' ? 2 : 1;
      }
      i = k + 1;
      continue;
    }
    if (c == '[') {
      const size_t close = f.find(']', i);
      if (close == std::string_view::npos) break;
      external = true;
      i = close + 1;
      continue;
    }
    if (c == '\'') {
      const size_t after = SkipQuoted(f, i);
      if (after == std::string_view::npos) break;
      const std::string text = Unquote(f.substr(i + 1, after - i - 2));
      // A bracket inside the apostrophes belongs to a workbook prefix, as in '[Book.xlsx]Data'!A1;
      // SheetNameProblem allows none in a name.
      if (after < f.size() && f[after] == '!' && !external &&
          text.find('[') == std::string::npos) {
        refs.push_back({i, after, SplitNames(text)});
      }
      external = false;
      i = after;
      continue;
    }
    if (IsNameChar(c) && !IsDigit(c)) {
      size_t k = i;
      while (k < f.size() && IsNameChar(f[k])) ++k;
      size_t end = k;
      // A 3-D reference names a second sheet after a colon.
      if (k < f.size() && f[k] == ':') {
        // For Jan:Mar!B2, k is 3 and m stops at 7 on the '!', so the span covers both names. For
        // A1:B2 no '!' follows and end stays at the colon.
        size_t m = k + 1;
        while (m < f.size() && IsNameChar(f[m])) ++m;
        if (m > k + 1 && m < f.size() && f[m] == '!') end = m;
      }
      if (end < f.size() && f[end] == '!' && !external) {
        refs.push_back({i, end, SplitNames(std::string(f.substr(i, end - i)))});
      }
      external = false;
      i = end;
      continue;
    }
    // The prefix counts only for the name right after it: in T[x]+Data!A1 the '+' clears the flag,
    // so Data is still found.
    if (c != '!') external = false;
    ++i;
  }
  return refs;
}

}  // namespace

std::optional<std::string> SheetNameProblem(std::string_view name) {
  if (!os::IsValidUtf8(name)) return "er ist kein gültiger UTF-8-Text";
  const size_t length = Utf16Length(name);
  // An empty name has to be turned away here, before front() and back() are called below.
  if (length == 0 || length > kMaxSheetNameLength) {
    return "er muss 1 bis 31 Zeichen lang sein";
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "er enthält Steuerzeichen";
    if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos) {
      return "er darf keines der Zeichen : \\ / ? * [ ] enthalten";
    }
  }
  if (name.front() == '\'' || name.back() == '\'') {
    return "er darf nicht mit einem Apostroph beginnen oder enden";
  }
  // The spreadsheet application keeps this name for its record of changes.
  if (os::EqualsNoCase(name, "History")) return "der Name \"History\" ist reserviert";
  return std::nullopt;
}

std::string FormulaSheetName(std::string_view name) {
  bool plain = !name.empty() && (IsAsciiLetter(name[0]) || name[0] == '_');
  for (char c : name) {
    plain = plain && (IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.');
  }
  if (plain && !LooksLikeReference(name)) return std::string(name);
  std::string out = "'";
  for (char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::optional<std::string> RenameSheetInFormula(std::string_view formula,
                                                std::string_view oldName,
                                                std::string_view newName) {
  const std::string oldFolded = os::FoldCase(oldName);
  std::string out;
  size_t copied = 0;
  bool changed = false;
  for (SheetRef& ref : FindSheetRefs(formula)) {
    bool hit = false;
    for (std::string& name : ref.names) {
      if (os::FoldCase(name) != oldFolded) continue;
      name = newName;
      hit = true;
    }
    if (!hit) continue;
    out.append(formula.substr(copied, ref.begin - copied));
    if (ref.names.size() == 1) {
      out += FormulaSheetName(ref.names[0]);
    } else {
      const std::string first = FormulaSheetName(ref.names[0]);
      const std::string second = FormulaSheetName(ref.names[1]);
      const bool quoted = first.front() == '\'' || second.front() == '\'';
      // Apostrophes enclose a 3-D pair as a whole, not each name. The colon in the joined text
      // makes FormulaSheetName quote it: Jan and My Sheet give 'Jan:My Sheet'.
      out += quoted ? FormulaSheetName(ref.names[0] + ":" + ref.names[1])
                    : first + ":" + second;
    }
    // ref.end is the index of the '!', which is therefore copied with the text that follows.
    copied = ref.end;
    changed = true;
  }
  if (!changed) return std::nullopt;
  out.append(formula.substr(copied));
  return out;
}

}  // namespace sheet::engine
