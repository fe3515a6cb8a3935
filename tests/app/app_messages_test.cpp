// The application object of the module code linked into this test.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/export_app.h"
#include "cad/commands.h"
#include "cad/hostui.h"
#include "cad/linker.h"
#include "temp_folder.h"

namespace {

void Nothing() {}

// Attaching has to succeed before `app` is fetched: a failed ASSERT ends SetUp there and gtest
// skips the test body, so no body runs without an attached module.
class AppMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
    ASSERT_TRUE(zelvant::AttachModule(nullptr));
    app = GetExportApp();
  }
  // Detaching comes first, then the command group goes, including the OTHER entry that one test
  // adds by hand, and last the modules loaded through the linker.
  void TearDown() override {
    zelvant::DetachModule();
    acedRegCmds()->removeGroup("zelvant");
    acrxDynamicLinker()->unloadAll();
  }
  CExportApp* app = nullptr;
};

TEST_F(AppMessages, ConstructionGivesTheDocumentedStart) {
  EXPECT_EQ(app->appName, "zelvant");
  EXPECT_EQ(app->version, "2.1.0.1");
  EXPECT_EQ(app->configTabIndex, 0);
  EXPECT_EQ(app->configChanged, 0);
  EXPECT_EQ(app->reconfigureRequested, 0);
  EXPECT_TRUE(app->targetFile.empty());
  EXPECT_TRUE(app->helpFile.empty());
  EXPECT_TRUE(app->titleAttributes.empty());
  EXPECT_FALSE(app->commandsRegistered);
  EXPECT_EQ(app->serviceObject, nullptr);
}

TEST_F(AppMessages, UnloadBeforeInitRemovesNoCommandGroup) {
  // Somebody else's group of the same name must survive.
  ASSERT_EQ(acedRegCmds()->addCommand("zelvant", "OTHER", "OTHER", 0, Nothing), Acad::eOk);
  // No init message came before, so commandsRegistered is still false and the handler has no
  // registration of its own to undo; the group name alone must not be enough to remove commands.
  EXPECT_EQ(app->HandleAppMessage(AcRx::kUnloadAppMsg, nullptr), 0);
  EXPECT_NE(acedRegCmds()->lookup("OTHER"), nullptr);
}

TEST_F(AppMessages, UnknownMessagesAreAnsweredWithSuccess) {
  for (int message : {0, 3, 4, 5, 9, 12, 99}) {
    EXPECT_EQ(app->HandleAppMessage(message, nullptr), 0) << message;
  }
  EXPECT_FALSE(app->commandsRegistered);
}

TEST_F(AppMessages, HelpFileIsNamedAfterTheApplicationNotTheModuleFile) {
  // A folder of this process, so that another build's run cannot replace the module in it.
  const TempFolder scratch("zelvant_renamed");
  const std::filesystem::path folder = scratch.Path();
  // This name shares nothing with "zelvant", so the paths checked below can take only their folder
  // from the loaded file.
  const auto renamed = folder / "anders_benannt.so";
  std::filesystem::copy_file(ZELVANT_MODULE_PATH, renamed,
                             std::filesystem::copy_options::overwrite_existing);
  std::string reason;
  ASSERT_TRUE(acrxDynamicLinker()->loadModule(renamed.string(), reason)) << reason;

  // Run the init message as that module, as the host would.
  AcRxDynamicLinker* linker = acrxDynamicLinker();
  void* id = linker->moduleId("anders_benannt");
  // The handler is called directly here, so the test sets the current module itself for that one
  // call and clears it again afterwards.
  linker->setCurrentModule(id);
  EXPECT_EQ(app->HandleAppMessage(AcRx::kInitAppMsg, id), 0);
  linker->setCurrentModule(nullptr);

  EXPECT_EQ(app->appId, id);
  EXPECT_EQ(app->helpFile, (folder / "zelvant.chm").string());
  EXPECT_EQ(app->moduleBasePath, (folder / "zelvant").string());
  EXPECT_TRUE(app->commandsRegistered);
  EXPECT_EQ(app->commandTables.size(), 1u);

  // Unloading reverses the init above: the one command table is gone and REX no longer resolves.
  EXPECT_EQ(app->HandleAppMessage(AcRx::kUnloadAppMsg, nullptr), 0);
  EXPECT_TRUE(app->commandTables.empty());
  EXPECT_EQ(acedRegCmds()->lookup("REX"), nullptr);
}

}  // namespace
