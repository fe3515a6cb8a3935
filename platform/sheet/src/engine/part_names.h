#pragma once
// Part names inside a package: where a relationship points and where a part's
// relationships are kept.

#include <string>
#include <string_view>

namespace sheet::engine {

// The folder of an entry ("xl/workbook.xml" gives "xl/").
std::string FolderOf(std::string_view entry);

// The entry a relationship target names, seen from the part `sourceEntry` (empty for the
// package root): relative targets are resolved, "%xx" escapes decoded, a leading "/" makes
// the target absolute.
std::string ResolveTarget(std::string_view sourceEntry, std::string_view target);

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; "" gives "_rels/.rels".
std::string RelationshipsEntry(std::string_view sourceEntry);

}  // namespace sheet::engine
