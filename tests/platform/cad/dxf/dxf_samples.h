/*
 * Builds DXF text in memory, so that a test can read it without a file on disk. Lines turns code
 * and value pairs into text, Header uses it for the HEADER section, and SmallDrawing puts further
 * sections and the closing EOF group behind that header. The chosen line end is passed down
 * through all three, so one text has the same line end throughout. Values go in unchecked, which
 * lets a test ask for an odd version, code page or handle seed.
 */
#pragma once
// Small DXF texts for the tests, written group by group so that each test can put in
// exactly the flaw or the detail it is about.

#include <initializer_list>
#include <string>
#include <utility>

namespace dxf_samples {

using Groups = std::initializer_list<std::pair<int, std::string>>;

// Groups as DXF lines with the usual code layout and the given line end.
inline std::string Lines(Groups groups, const std::string& eol = "\n") {
  std::string out;
  for (const auto& [code, value] : groups) {
    std::string codeText = std::to_string(code);
    // Codes are right-aligned to three columns: 0 becomes "  0", 10 becomes " 10", and 1001 stays
    // as it is. The size test also keeps the unsigned subtraction from wrapping for four-digit
    // codes.
    if (codeText.size() < 3) codeText.insert(0, 3 - codeText.size(), ' ');
    // An empty value still gets its own line, so {1, ""} gives "  1", a line end and a second line
    // end. Dropping that line would shift every later code and value by one.
    out += codeText + eol + value + eol;
  }
  return out;
}

// The default seed 100 is hexadecimal and lies above the handles SmallDrawing uses, the highest of
// which is 31. Keep it so when adding objects there.
inline std::string Header(const std::string& version = "AC1032",
                          const std::string& codePage = "ANSI_1252",
                          const std::string& handseed = "100", const std::string& eol = "\n") {
  return Lines({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version},
                {9, "$DWGCODEPAGE"}, {3, codePage}, {9, "$HANDSEED"}, {5, handseed},
                {0, "ENDSEC"}},
               eol);
}

// A drawing with one section of each kind the reader knows plus one it does not.
inline std::string SmallDrawing(const std::string& eol = "\n", const std::string& version = "AC1032") {
  // The handles refer to each other: group 330 of both block records names table 1, the model
  // space block and the entities name record 1F, and the paper space block names 1B. Change a
  // handle in group 5 and its 330 references must follow.
  return Header(version, "ANSI_1252", "100", eol) +
         Lines({{0, "SECTION"}, {2, "CLASSES"}, {0, "CLASS"}, {1, "ACDBPLACEHOLDER"},
                {2, "AcDbPlaceHolder"}, {0, "ENDSEC"},
                {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"},
                {330, "0"}, {100, "AcDbSymbolTable"}, {70, "2"},
                {0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
                {100, "AcDbBlockTableRecord"}, {2, "*Model_Space"},
                {0, "BLOCK_RECORD"}, {5, "1B"}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
                {100, "AcDbBlockTableRecord"}, {2, "*Paper_Space"}, {0, "ENDTAB"}, {0, "ENDSEC"},
                {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {5, "20"}, {330, "1F"},
                {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"}, {2, "*Model_Space"},
                {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {3, "*Model_Space"}, {1, ""},
                {0, "ENDBLK"}, {5, "21"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                {100, "AcDbBlockEnd"},
                {0, "BLOCK"}, {5, "1C"}, {330, "1B"}, {100, "AcDbEntity"}, {8, "0"},
                {100, "AcDbBlockBegin"}, {2, "*Paper_Space"}, {70, "0"}, {10, "0.0"},
                {20, "0.0"}, {30, "0.0"}, {3, "*Paper_Space"}, {1, ""},
                {0, "ENDBLK"}, {5, "1D"}, {330, "1B"}, {100, "AcDbEntity"}, {8, "0"},
                {100, "AcDbBlockEnd"}, {0, "ENDSEC"},
                {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "30"}, {330, "1F"},
                {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "0.0"}, {20, "0.0"},
                {30, "0.0"}, {11, "10.5"}, {21, "1.0E+2"}, {31, "0"},
                {0, "ACME_WIDGET"}, {5, "31"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"},
                {1001, "ACME"}, {1000, "kept as it is"}, {0, "ENDSEC"},
                {0, "SECTION"}, {2, "ACME_DATA"}, {0, "ACME_RECORD"}, {1, "unknown section"},
                {0, "ENDSEC"},
                {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
                {100, "AcDbDictionary"}, {281, "1"}, {0, "ENDSEC"}, {0, "EOF"}},
               eol);
}

}  // namespace dxf_samples
