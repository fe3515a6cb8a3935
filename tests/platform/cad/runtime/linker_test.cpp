/*
 * Loads real shared objects through acrxDynamicLinker() and checks what loading and unloading
 * leave behind. The linker reports failures as a German reason string, of which the tests compare
 * only a characteristic part. Effects of a module show up in two places shared by the whole
 * process: the command registry and the transcript of the command line.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include "cad/commands.h"
#include "cad/hostui.h"
#include "cad/linker.h"

namespace {

const std::string kModules = TEST_MODULE_DIR;

// Each test starts with an empty transcript. Unloading everything in TearDown also covers a test
// that stops at a failed ASSERT, so no module stays loaded for the next one.
class LinkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
    cadhost::CommandLine::Instance().ClearTranscript();
  }
  void TearDown() override { acrxDynamicLinker()->unloadAll(); }
  static std::string Printed() { return cadhost::CommandLine::Instance().Transcript(); }
};

TEST_F(LinkerTest, ModulesThatCannotBeLoadedAreReportedWithTheirReason) {
  const auto dir = std::filesystem::temp_directory_path() / "cad_linker_test";
  std::filesystem::create_directories(dir);
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the linker tries to load it.
  std::ofstream(dir / "text.so") << "not a shared object";
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {(dir / "missing.so").string(), "Datei nicht gefunden"},
      {(dir / "text.so").string(), "kein ladbares Modul"},
      {kModules + "/no_entry_module.so", "keinen Einsprungpunkt"},
      {kModules + "/bad_version_module.so", "API-Version"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(acrxDynamicLinker()->loadModule(c.path, reason)) << c.path;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
  EXPECT_TRUE(acrxDynamicLinker()->loadedModules().empty());
}

TEST_F(LinkerTest, LoadUnloadAndLoadAgainRunsStaticLifeEachTime) {
  const std::string path = kModules + "/probe_module.so";
  std::string reason;
  // A second round shows that nothing survives the first: if the shared object stayed in the
  // process, its static initializers would not run again.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(acrxDynamicLinker()->loadModule(path, reason)) << reason;
    ASSERT_NE(acedRegCmds()->lookup("probe"), nullptr);
    ASSERT_TRUE(acrxDynamicLinker()->unloadModule("probe_module", reason)) << reason;
    // Really unloaded: the shared object is gone from the process.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOLOAD | RTLD_NOW), nullptr);
    // The host removed the command the module left behind.
    EXPECT_EQ(acedRegCmds()->lookup("probe"), nullptr);
  }
  // Fixes the order as well: static constructors run before the module's init message, static
  // destructors after its unload message. Two rounds must print this text exactly twice.
  const std::string once = "\n[probe static init]\n[probe init " + path +
                           "]\n[probe unload]\n[probe static exit]";
  EXPECT_EQ(Printed(), once + once);
}

TEST_F(LinkerTest, LockedModuleIsNotUnloaded) {
  std::string reason;
  ASSERT_TRUE(acrxDynamicLinker()->loadModule(kModules + "/probe_module.so", reason));
  ASSERT_FALSE(acrxDynamicLinker()->isApplicationLocked("probe_module"));
  // The lock is switched by messages sent to the module, and its name is matched ignoring case.
  // While it is locked, unloadModule fails with a reason; the opposite message makes unloading
  // possible again.
  acrxDynamicLinker()->sendAppMessage("probe_module", AcRx::kDependencyMsg, nullptr);
  EXPECT_TRUE(acrxDynamicLinker()->isApplicationLocked("PROBE_MODULE"));
  EXPECT_FALSE(acrxDynamicLinker()->unloadModule("probe_module", reason));
  EXPECT_NE(reason.find("gesperrt"), std::string::npos);
  acrxDynamicLinker()->sendAppMessage("probe_module", AcRx::kNoDependencyMsg, nullptr);
  EXPECT_TRUE(acrxDynamicLinker()->unloadModule("probe_module", reason)) << reason;
}

TEST_F(LinkerTest, SameModuleIsNotLoadedTwice) {
  std::string reason;
  ASSERT_TRUE(acrxDynamicLinker()->loadModule(kModules + "/probe_module.so", reason));
  // The refusal must leave the first load alone, so exactly one module stays listed.
  EXPECT_FALSE(acrxDynamicLinker()->loadModule(kModules + "/probe_module.so", reason));
  EXPECT_NE(reason.find("bereits geladen"), std::string::npos);
  EXPECT_EQ(acrxDynamicLinker()->loadedModules().size(), 1u);
}

TEST_F(LinkerTest, UnloadRemovesEveryCommandTheModuleLeftRegistered) {
  std::string reason;
  ASSERT_TRUE(acrxDynamicLinker()->loadModule(kModules + "/three_commands_module.so", reason))
      << reason;
  const char* names[] = {"DREIBEFEHLE_ERSTER", "DREIBEFEHLE_ZWEITER", "DREIBEFEHLE_DRITTER"};
  for (const char* name : names) ASSERT_NE(acedRegCmds()->lookup(name), nullptr) << name;
  ASSERT_TRUE(acrxDynamicLinker()->unloadModule("three_commands_module", reason)) << reason;
  // A registered command points to code inside the module, so one left behind after unloading
  // would call into memory that is no longer mapped.
  for (const char* name : names) EXPECT_EQ(acedRegCmds()->lookup(name), nullptr) << name;
  // Asking for the whole group also catches a command registered under a name missing from the
  // list above.
  EXPECT_TRUE(acedRegCmds()->commands("DREI_BEFEHLE_GRUPPE").empty());
}

}  // namespace
