// Undo and redo in the headless host with the module loaded, judged by the drawings saved:
// after undo of the export's write-back the drawing saved is the one saved before the
// export, byte for byte; after redo the one saved after it. SAVE marks the state it saves,
// and OPEN starts a new history.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "process_run.h"
#include "temp_folder.h"

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using HostRun = testsupport::ProcessRun;

HostRun Host(const TempFolder& folder, const std::string& journal) {
  std::ofstream(folder.File("undo.journal"), std::ios::binary) << journal;
  // The example configuration names its template relative to the folder above the examples.
  return testsupport::RunProcess(CADHOST_PATH,
                                 {"--headless", "--config-dir", QString::fromStdString(folder.File("config")),
                                  "--load", ZELVANT_MODULE_PATH, "--script",
                                  QString::fromStdString(folder.File("undo.journal")),
                                  QString::fromStdString(folder.File("Welle.dxf"))},
                                 EXAMPLES_DIR "/..");
}

TEST(HostUndo, TheExportsWriteBackUndoesAndRedoesToTheSameBytesAcrossSaveAndOpen) {
  TempFolder folder;
  std::ofstream(folder.File("Welle.dxf"), std::ios::binary) << FileText(EXAMPLES_DIR "/Welle.dxf");
  auto at = [&](const char* name) { return folder.File(name); };
  const std::string journal =
      "REXKONFIG\n@menu 32769\n@file " EXAMPLES_DIR "/zelvant.cfg\n@button ok\n"
      "SAVEAS " + at("before.dxf") + "\n"
      "REX\n@set 203 " + at("Welle.xlsx") + "\n@check 205 on\n@button next\n@button next\n"
      "@button finish\n"
      "SAVEAS " + at("after.dxf") + "\n"
      "U\n@expect-line Rückgängig: REX\n"
      "SAVEAS " + at("undone.dxf") + "\n"
      "REDO\n@expect-line Wiederherstellen: REX\n"
      "SAVEAS " + at("redone.dxf") + "\n"
      "ZURÜCK\nREDO\nSAVE\n"  // the saved state is the one after the export
      "_U\n"
      "SAVEAS " + at("undone_after_save.dxf") + "\n"
      "U\n@expect-line Nichts rückgängig zu machen.\n"
      "OPEN " + at("after.dxf") + "\n"
      "U\n@expect-line Nichts rückgängig zu machen.\n"
      "REDO\n@expect-line Nichts wiederherzustellen.\n"
      "QUIT\n";
  const HostRun run = Host(folder, journal);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string before = FileText(at("before.dxf"));
  const std::string after = FileText(at("after.dxf"));
  ASSERT_FALSE(before.empty());
  ASSERT_NE(before, after) << "the export renumbered nothing";
  EXPECT_TRUE(FileText(at("undone.dxf")) == before);
  EXPECT_TRUE(FileText(at("redone.dxf")) == after);
  EXPECT_TRUE(FileText(at("undone_after_save.dxf")) == before);
}

}  // namespace
