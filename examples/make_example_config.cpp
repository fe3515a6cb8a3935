// zelvant-example-config OUT.cfg [TEMPLATE]
// Writes the example configuration file with the module's own writer: the settings that fit
// the example drawing (examples/Welle.dxf, title block SCHRIFTFELD) and the example template
// (examples/Stueckliste.xltx: title data in D2:D4 and G2:G3, lines from row 7 on, Masse in
// column I). The template is named relative to the repository, where `make demo` runs the
// host, unless TEMPLATE names it (the install names the installed template so).

#include <cstdio>

#include "settings/config_file.h"
#include "settings/disk_file.h"

namespace {

ConfigRecord ExampleRecord(const char* templatePath) {
  ConfigRecord r;
  r.PartListTemplate = templatePath;
  r.PartListFirstRow = 7;
  r.PartListFirstPos = 1;
  r.PartListStepWidth = 1;
  r.PartListFreeNum = 0;
  r.PartListFreeRows = 1;  // one empty line between the groups
  r.PartListIndexFt = 1;
  r.PartListIndexKt = 2;
  r.PartListIndexNt = 3;
  r.TitleBlockname = "SCHRIFTFELD";
  r.TitleZnrAttribute = "ZEICHNUNGSNR";
  r.TitleDescr1Attribute = "BENENNUNG1";
  r.TitleDescr2Attribute = "BENENNUNG2";
  r.TitleAuthorAttribute = "BEARBEITER";
  r.TitleDateAttribute = "DATUM";
  r.TitleZnrField = "D2";
  r.TitleDescr1Field = "D3";
  r.TitleDescr2Field = "D4";
  r.TitleAuthorField = "G2";
  r.TitleDateField = "G3";
  r.ExcelItemColumn = "A";
  r.ExcelQtyColumn = "B";
  r.ExcelUserIdColumn = "C";
  r.ExcelDescrColumn = "D";
  r.ExcelDescr2Column = "E";
  r.ExcelStandardColumn = "F";
  r.ExcelMaterialColumn = "G";
  r.ExcelPriceColumn = "H";
  r.ExcelMassColumn = "I";
  r.WorksheetName = "Stückliste";
  r.WorksheetPosition = 1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "Aufruf: zelvant-example-config DATEI.cfg [VORLAGE]\n");
    return 2;
  }
  const char* templatePath = argc == 3 ? argv[2] : "examples/Stueckliste.xltx";
  FileOpenCause cause = FileOpenCause::Generic;
  std::unique_ptr<CDiskFile> file = CDiskFile::OpenForWriting(argv[1], cause);
  if (!file || !WriteConfigFile(*file, ExampleRecord(templatePath))) {
    std::fprintf(stderr, "zelvant-example-config: %s kann nicht geschrieben werden.\n", argv[1]);
    return 1;
  }
  return 0;
}
