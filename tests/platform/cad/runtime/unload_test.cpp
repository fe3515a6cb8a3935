// The host program loads a module that leaves three commands of one group registered and
// unloads it with ARXUNLOAD: the host removes the commands and goes on without fault (the
// sanitizer build of the tests turns any read of a removed command into a failure here).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(HostUnload, ArxUnloadOfAModuleThatLeftThreeCommandsRegistered) {
  std::string pattern = (fs::temp_directory_path() / "cad_unload_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "test.journal") << "DREIBEFEHLE_ZWEITER\n"
                                         "ARXUNLOAD three_commands_module\n"
                                         "@expect-line Modul three_commands_module entladen.\n"
                                         "QUIT\n";
  const std::string command = "cd '" + dir.string() + "' && " CADHOST_PATH
                              " --headless --config-dir config --load " TEST_MODULE_DIR
                              "/three_commands_module.so --script test.journal 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = pclose(pipe);
  fs::remove_all(dir);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("[zweiter Befehl]"), std::string::npos) << out;
  EXPECT_NE(out.find("Modul three_commands_module entladen."), std::string::npos) << out;
}

}  // namespace
