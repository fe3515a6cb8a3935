#pragma once
// Sheet names: the rules a new name must follow, and the rewriting of references to a
// renamed sheet inside formulas.

#include <optional>
#include <string>
#include <string_view>

namespace sheet::engine {

// Why `name` cannot name a sheet (German, to follow "ist ungültig: "), or nothing when
// it can: 1 to 31 characters, none of : \ / ? * [ ], no apostrophe at either end, no
// control characters, not "History" (in any letter case), valid UTF-8. Uniqueness is the
// workbook's to check.
std::optional<std::string> SheetNameProblem(std::string_view name);

// `name` as a formula writes it before "!": quoted with doubled apostrophes unless it
// consists of ASCII letters, digits, '_' and '.', starts with a letter or '_', and
// cannot be read as a cell address or a truth value.
std::string FormulaSheetName(std::string_view name);

// `formula` with every reference to the sheet `oldName` (compared without regard to case)
// pointing to `newName`, or nothing when it has none. Texts in double quotes and
// references into other workbooks are left alone; 3-D references are followed.
std::optional<std::string> RenameSheetInFormula(std::string_view formula,
                                                std::string_view oldName,
                                                std::string_view newName);

}  // namespace sheet::engine
