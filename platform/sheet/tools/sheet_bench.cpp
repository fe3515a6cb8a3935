// sheet-bench TEMPLATE OUT ROWS
// Fills a workbook from TEMPLATE the way the BOM export does: every cell through Range and
// Value as a text, one call pair per cell; saves a copy as OUT and prints the run's time.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sheet/excel.h"
#include "sheet/server.h"

namespace {

constexpr int kColumns = 21;  // A to U
constexpr int kFirstRow = 5;

// The text of line `line`, column `col` (0-based): numbers, texts that repeat, texts with
// leading zeros and texts unique to the line, as a BOM has them.
std::string LineCell(int line, int col) {
  switch (col) {
    case 0: return std::to_string(line + 1);                     // item
    case 1: return std::to_string(line % 9 + 1);                 // quantity
    case 2: return "4711-" + std::to_string(100000 + line);      // part number
    case 3: return "Sechskantschraube M8x" + std::to_string(20 + line % 40);
    case 4: return "verzinkt";
    case 5: return "ISO 4017";
    case 6: return "8.8";
    case 7: return "Stahl";
    case 8: return "S235JR";
    case 9: return "0," + std::to_string(100 + line % 900);    // mass
    case 10: return std::to_string(100 + line % 500);            // price
    case 13: return "00" + std::to_string(line % 100);           // keeps its zeros
    default: return "Wert " + std::to_string(line) + "/" + std::to_string(col);
  }
}

std::string ColumnLetter(int col) { return std::string(1, static_cast<char>('A' + col)); }

int Fail(const sheet::AutomationError& error) {
  std::fprintf(stderr, "automation error\nCode = %08x\nSource = %s\nDescription = %s\n",
               static_cast<unsigned>(error.Code()), error.Source().c_str(),
               error.Description().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sheet-bench TEMPLATE OUT ROWS\n");
    return 2;
  }
  const std::string templatePath = argv[1];
  const std::string target = argv[2];
  char* end = nullptr;
  const long rows = std::strtol(argv[3], &end, 10);
  if (*end != '\0' || rows < 0 || rows > 1000000) {
    std::fprintf(stderr, "sheet-bench: ROWS must be a number from 0 to 1000000\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  sheet::Application app;
  const sheet::HResult created = app.Create(sheet::kProgramId);
  if (sheet::Failed(created)) return Fail(sheet::AutomationError(created));
  try {
    sheet::Workbook book = app.GetWorkbooks().Open(templatePath);
    try {
      book.Activate();
      const sheet::Worksheet sheet = book.GetActiveSheet();
      sheet.Activate();
      sheet.SetName("Stückliste");
      sheet.GetRange("B1").SetValue(std::string("4711-000-01"));
      sheet.GetRange("B2").SetValue(std::string("Getriebegehäuse"));
      sheet.GetRange("B3").SetValue(std::string("18.12.2026"));
      for (long line = 0; line < rows; ++line) {
        const std::string row = std::to_string(kFirstRow + line);
        for (int col = 0; col < kColumns; ++col) {
          sheet.GetRange(ColumnLetter(col) + row).SetValue(LineCell(static_cast<int>(line), col));
        }
      }
      const auto filled = std::chrono::steady_clock::now();
      book.SaveCopyAs(target);
      const auto saved = std::chrono::steady_clock::now();
      book.Close(false);
      const auto closed = std::chrono::steady_clock::now();
      std::printf("fill %.3f s, save %.3f s, close %.3f s\n",
                  std::chrono::duration<double>(filled - start).count(),
                  std::chrono::duration<double>(saved - filled).count(),
                  std::chrono::duration<double>(closed - saved).count());
    } catch (const sheet::AutomationError&) {
      try {
        book.Close(false);
      } catch (const sheet::AutomationError&) {
      }
      throw;
    }
    app.Quit();
  } catch (const sheet::AutomationError& error) {
    try {
      app.Quit();
    } catch (const sheet::AutomationError&) {
    }
    return Fail(error);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld rows in %.3f s\n", rows, seconds);
  return 0;
}
