// The real module, loaded into this process through the host's linker.
#include <gtest/gtest.h>
#include <unistd.h>


#include <filesystem>
#include <string>
#include <vector>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/editor.h"
#include "cad/linker.h"
#include "os/registry.h"
#include "ui/host_platform.h"

namespace {

// The configuration command shows a window: the host's headless platform, with a store of
// the test's own.
class HostPlatform : public ::testing::Environment {
 public:
  // A folder of this process: ctest runs the cases as processes side by side, and another
  // build on the machine may run them at the same time; a shared store would be locked.
  void SetUp() override {
    std::filesystem::remove_all(folder_);
    ui::StartHostPlatform(true, folder_.string());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  const std::filesystem::path folder_ = std::filesystem::temp_directory_path() /
                                        ("module_lifecycle_store_" + std::to_string(getpid()));
};
const auto* const kPlatform = ::testing::AddGlobalTestEnvironment(new HostPlatform);

std::vector<std::string> menuLoads;

// Stands in for the host's MENULOAD and records what the module asks for.
void RecordMenuLoad() {
  char path[4096];
  if (acedGetString(1, "\nMenüdatei: ", path, sizeof path) == RTNORM) menuLoads.push_back(path);
}

class ModuleLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    menuLoads.clear();
    acedRegCmds()->addCommand("test_host", "MENULOAD", "MENULOAD", 0, RecordMenuLoad);
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
  }
  void TearDown() override {
    acrxDynamicLinker()->unloadAll();
    acedRegCmds()->removeGroup("test_host");
    os::Registry::Machine().Clear();
  }
  static void Registry(const std::string& values) {
    os::Registry::Machine().LoadText(
        "[HKEY_LOCAL_MACHINE\\Software\\Fenrook\\ACM-Wendelkit\\Applications\\zelvant]\n" + values,
        "test.reg");
  }
  static bool Load(const std::string& path = ZELVANT_MODULE_PATH) {
    std::string reason;
    const bool loaded = acrxDynamicLinker()->loadModule(path, reason);
    EXPECT_TRUE(loaded) << reason;
    return loaded;
  }
  static bool Unload() {
    std::string reason;
    return acrxDynamicLinker()->unloadModule("zelvant", reason);
  }
};

TEST_F(ModuleLifecycle, MenuIsLoadedOnlyWhenLoadMenuIsOne) {
  struct Case {
    std::string values;
    std::vector<std::string> menus;
  } cases[] = {
      {"\"LoadMenu\"=dword:00000001\n\"AcadLocation\"=\"C:\\\\ACADM\\\\ \"\n",
       {"C:\\ACADM\\acadm\\wendelkit.mns"}},
      {"\"LoadMenu\"=dword:00000001\n", {"acadm\\wendelkit.mns"}},
      {"\"AcadLocation\"=\"/opt/acad/\"\n", {}},
      {"\"LoadMenu\"=dword:00000000\n\"AcadLocation\"=\"/opt/acad/\"\n", {}},
      {"\"LoadMenu\"=dword:00000002\n\"AcadLocation\"=\"/opt/acad/\"\n", {}},
      {"\"LoadMenu\"=\"1\"\n\"AcadLocation\"=\"/opt/acad/\"\n", {}},
      // A location longer than the first buffer, and than the old menu path's buffer.
      {"\"LoadMenu\"=dword:00000001\n\"AcadLocation\"=\"/" + std::string(1100, 'o') + "/\"\n",
       {"/" + std::string(1100, 'o') + "/acadm\\wendelkit.mns"}},
  };
  for (const Case& c : cases) {
    menuLoads.clear();
    Registry(c.values);
    ASSERT_TRUE(Load());
    EXPECT_EQ(menuLoads, c.menus) << c.values;
    ASSERT_TRUE(Unload());
  }
  // No key at all.
  os::Registry::Machine().Clear();
  menuLoads.clear();
  ASSERT_TRUE(Load());
  EXPECT_TRUE(menuLoads.empty());
}

TEST_F(ModuleLifecycle, LoadUnloadLoadAgainRegistersTheCommandsEachTime) {
  Registry("\"LoadMenu\"=dword:00000001\n\"AcadLocation\"=\"/opt/acad/\"\n");
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Load());
    std::vector<std::string> names;
    for (const AcEdCommand* command : acedRegCmds()->commands("zelvant")) {
      names.push_back(command->globalName + "/" + command->localName + "/" +
                      std::to_string(command->flags));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"WKZELVANT/ZELVANT/0", "WKREX/REX/0",
                                               "About/About/0", "WKREXKONFIG/REXKONFIG/0"}));
    ASSERT_TRUE(Unload());
    EXPECT_EQ(acedRegCmds()->lookup("REX"), nullptr);
  }
  EXPECT_EQ(menuLoads.size(), 2u);
  const auto modules = acrxDynamicLinker()->loadedModules();
  EXPECT_TRUE(modules.empty());
}

TEST_F(ModuleLifecycle, ModuleAllowsUnloadingAndWorksWithSeveralDrawings) {
  ASSERT_TRUE(Load());
  const auto modules = acrxDynamicLinker()->loadedModules();
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_FALSE(modules[0].locked);
  EXPECT_TRUE(modules[0].mdiAware);
}

TEST_F(ModuleLifecycle, DependencyMessagesLockOnlyForTheModulesServiceObject) {
  ASSERT_TRUE(Load());
  int other = 0;
  acrxDynamicLinker()->sendAppMessage("zelvant", AcRx::kDependencyMsg, &other);
  EXPECT_FALSE(acrxDynamicLinker()->isApplicationLocked("zelvant"));
  // The module has no service object, so the empty packet is its own.
  acrxDynamicLinker()->sendAppMessage("zelvant", AcRx::kDependencyMsg, nullptr);
  EXPECT_TRUE(acrxDynamicLinker()->isApplicationLocked("zelvant"));
  EXPECT_FALSE(Unload());
  acrxDynamicLinker()->sendAppMessage("zelvant", AcRx::kNoDependencyMsg, &other);
  EXPECT_TRUE(acrxDynamicLinker()->isApplicationLocked("zelvant"));
  acrxDynamicLinker()->sendAppMessage("zelvant", AcRx::kNoDependencyMsg, nullptr);
  EXPECT_TRUE(Unload());
}

TEST_F(ModuleLifecycle, OptionPromptOfTheLoadedModule) {
  ASSERT_TRUE(Load());
  auto& line = cadhost::CommandLine::Instance();
  line.SetInput(cadhost::ScriptedInput({"@esc", "Unsinn", "Export", "@esc", "k"}));
  line.ClearTranscript();
  cadhost::ExecuteCommandLine("ZELVANT");
  EXPECT_EQ(line.Transcript(), "\nZelvant Optionen [Export/Konfiguration]: ");
  line.ClearTranscript();
  cadhost::ExecuteCommandLine("zelvant");
  EXPECT_EQ(line.Transcript(),
            "\nZelvant Optionen [Export/Konfiguration]: Unsinn\nUngültige Option."
            "\nZelvant Optionen [Export/Konfiguration]: Export");
  line.ClearTranscript();
  // "k" opens the configuration dialog; the end of the input cancels it.
  cadhost::ExecuteCommandLine("_WKZELVANT");
  EXPECT_EQ(line.Transcript(), "\nZelvant Optionen [Export/Konfiguration]: k");
  line.SetInput(nullptr);
}

}  // namespace
