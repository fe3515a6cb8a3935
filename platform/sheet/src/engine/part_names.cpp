/*
 * Works on part names as plain text with "/" between folders; no package is opened here. FolderOf
 * supplies the base both for resolving a relative target and for placing a part's .rels entry.
 */
#include "engine/part_names.h"

#include <vector>

namespace sheet::engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the "%"; anything else is copied as it stands, so "%41"
    // gives "A" while "%4" stays "%4".
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string FolderOf(std::string_view entry) {
  const size_t slash = entry.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(entry.substr(0, slash + 1));
}

std::string ResolveTarget(std::string_view sourceEntry, std::string_view target) {
  const std::string decoded = PercentDecoded(target);
  const std::string joined =
      !decoded.empty() && decoded.front() == '/' ? decoded.substr(1)
                                                 : FolderOf(sourceEntry) + decoded;
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    const std::string segment = joined.substr(start, slash - start);
    if (segment == "..") {
      // A ".." with no folder left to climb out of is dropped, so no ".." reaches the result. From
      // "xl/worksheets/sheet1.xml", "../media/a.png" gives "xl/media/a.png".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    // After the last segment this is one past the end, which stops the loop.
    start = slash + 1;
  }
  std::string out;
  for (const std::string& segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

std::string RelationshipsEntry(std::string_view sourceEntry) {
  const std::string folder = FolderOf(sourceEntry);
  return folder + "_rels/" + std::string(sourceEntry.substr(folder.size())) + ".rels";
}

}  // namespace sheet::engine
