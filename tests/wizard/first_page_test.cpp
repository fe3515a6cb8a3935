#include <gtest/gtest.h>

#include "wizard/first_page.h"

namespace {

TEST(FirstPage, ProposedNameReplacesAThreeLetterExtensionElseAppends) {
  struct Case {
    const char* drawing;
    const char* proposed;
  } cases[] = {
      {"examples/Welle.dxf", "examples/Welle.xlsx"},
      {"/home/kim/Projekte/Welle.dwg", "/home/kim/Projekte/Welle.xlsx"},
      {"Welle.DXF", "Welle.xlsx"},
      // No three-letter extension: nothing of the name is lost.
      {"Welle", "Welle.xlsx"},
      {"Welle.dx", "Welle.dx.xlsx"},
      {"Welle.dxfx", "Welle.dxfx.xlsx"},
      {"Pro.jek/Welle", "Pro.jek/Welle.xlsx"},
      {"abc", "abc.xlsx"},
      {"", ".xlsx"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProposedWorkbookName(c.drawing), c.proposed) << c.drawing;
  // The extension of a macro template's workbook takes the same place.
  EXPECT_EQ(ProposedWorkbookName("examples/Welle.dxf", "xlsm"), "examples/Welle.xlsm");
  EXPECT_EQ(ProposedWorkbookName("Welle", "xlsm"), "Welle.xlsm");
}

}  // namespace
