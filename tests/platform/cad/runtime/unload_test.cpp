// The host program loads a module that leaves three commands of one group registered and
// unloads it with ARXUNLOAD: the host removes the commands and goes on without fault (the
// sanitizer build of the tests turns any read of a removed command into a failure here).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shell_run.h"
#include "temp_folder.h"

namespace {

TEST(HostUnload, ArxUnloadOfAModuleThatLeftThreeCommandsRegistered) {
  const TempFolder folder("cad_unload");
  std::ofstream(folder.File("test.journal")) << "DREIBEFEHLE_ZWEITER\n"
                                                "ARXUNLOAD three_commands_module\n"
                                                "@expect-line Modul three_commands_module entladen.\n"
                                                "QUIT\n";
  const testsupport::ShellRun run = testsupport::RunShell(
      "cd " + testsupport::ShellQuoted(folder.Path()) + " && " CADHOST_PATH
      " --headless --config-dir config --load " TEST_MODULE_DIR
      "/three_commands_module.so --script test.journal 2>&1");
  const std::string& out = run.out;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("[zweiter Befehl]"), std::string::npos) << out;
  EXPECT_NE(out.find("Modul three_commands_module entladen."), std::string::npos) << out;
}

}  // namespace
