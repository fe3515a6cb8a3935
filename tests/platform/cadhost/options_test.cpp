// The cadhost program's command line conventions, where it looks for modules, and the
// installed host with its module, menu and example registry.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "host_app.h"
#include "process_run.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ProcessRun;
using testsupport::RunProcess;

TEST(HostOptions, HelpVersionAndUnknownOptions) {
  struct Case {
    QStringList args;
    int exitCode;
    std::string out, err;  // texts the streams contain; empty: the stream is empty
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "Aufruf: cadhost [--load MODUL]", ""},
      {{"-h"}, 0, "--version", ""},
      {{"--version"}, 0, "cadhost " CADHOST_VERSION, ""},
      {{"--gibtsnicht"}, 2, "", "unbekannte Option --gibtsnicht\nAufruf: cadhost"},
      {{"--load"}, 2, "", "Option --load braucht einen Wert"},
      {{"a.dxf", "b.dxf"}, 2, "", "nur eine Zeichnung"},
  };
  for (const Case& c : cases) {
    const ProcessRun run = RunProcess(CADHOST_PATH, c.args);
    const std::string what = c.args.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << what;
    if (c.out.empty()) EXPECT_EQ(run.out, "") << what;
    else EXPECT_NE(run.out.find(c.out), std::string::npos) << what << ": " << run.out;
    if (c.err.empty()) EXPECT_EQ(run.err, "") << what;
    else EXPECT_NE(run.err.find(c.err), std::string::npos) << what << ": " << run.err;
  }
}

TEST(HostOptions, ModulesNamedWithoutAFolderAreFoundBesideTheProgram) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  fs::create_directories(root / "bin");
  fs::create_directories(root / "lib/cadhost/modules");
  std::ofstream(root / "lib/cadhost/modules/installed.so") << "x";
  std::ofstream(root / "lib/built.so") << "x";
  std::ofstream(root / "lib/cadhost/modules/both.so") << "x";
  std::ofstream(root / "lib/both.so") << "x";
  const std::string bin = (root / "bin").string();
  EXPECT_EQ(cadhost::ResolveModulePath("installed.so", bin), (root / "lib/cadhost/modules/installed.so").string());
  EXPECT_EQ(cadhost::ResolveModulePath("built.so", bin), (root / "lib/built.so").string());
  EXPECT_EQ(cadhost::ResolveModulePath("both.so", bin), (root / "lib/cadhost/modules/both.so").string());
  EXPECT_EQ(cadhost::ResolveModulePath("fehlt.so", bin), "fehlt.so");  // left to the linker
  EXPECT_EQ(cadhost::ResolveModulePath("./built.so", bin), "./built.so");
}

TEST(HostOptions, TheDefaultRegistryIsTheMachinesElseTheOneInTheProgramsShareFolder) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  const fs::path machine = root / "etc/registry.reg";
  const fs::path own = root / "share/cadhost/registry.reg";
  fs::create_directories(root / "bin");
  struct Case {
    bool machineExists, ownExists;
    fs::path expected;
  };
  for (const Case& c : std::vector<Case>{{true, true, machine},
                                         {true, false, machine},
                                         {false, true, own},
                                         {false, false, machine}}) {
    fs::remove_all(root / "etc");
    fs::remove_all(root / "share");
    for (const auto& [exists, file] : {std::pair{c.machineExists, machine}, std::pair{c.ownExists, own}}) {
      if (!exists) continue;
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "Windows Registry Editor Version 5.00\n";
    }
    EXPECT_EQ(cadhost::DefaultRegistryFile(machine.string(), (root / "bin").string()),
              c.expected.string())
        << c.machineExists << c.ownExists;
  }
  // Without a known program folder only the machine's is looked at.
  EXPECT_EQ(cadhost::DefaultRegistryFile(machine.string(), ""), machine.string());
}

// Started from the build tree without --registry, the host reads the build's own registry,
// so the module loads its menu from the source folder, headless and in the window alike.
TEST(BuildTreeHost, LoadsTheModulesMenuWithoutARegistryOption) {
  if (fs::exists("/etc/cadhost/registry.reg")) GTEST_SKIP() << "this machine has a registry";
  QTemporaryDir dir;
  std::ofstream(dir.filePath("menu.journal").toStdString())
      << "@expect-line wendelkit.mns geladen.\nBOM\n@expect-line 16 BOM-Zeilen.\n";
  for (const bool headless : {true, false}) {
    QStringList args = {"--config-dir", dir.filePath("config"), "--load",
                        QString(ZELVANT_BINARY_DIR) + "/lib/zelvant.so", "--script",
                        dir.filePath("menu.journal"), QString(EXAMPLES_DIR) + "/Welle.dxf"};
    if (headless) args.prepend("--headless");
    const ProcessRun run = RunProcess(CADHOST_PATH, args);
    EXPECT_EQ(run.exitCode, 0) << headless << run.out << run.err;
    EXPECT_NE(run.out.find("Menü " EXAMPLES_DIR "/acadm\\wendelkit.mns geladen."),
              std::string::npos)
        << run.out;
  }
}

// Installs the build into a folder of its own and runs the installed host there: it loads
// the module by its bare name and, through the registry it brings along, the installed menu.
TEST(InstalledHost, FindsItsModuleAndMenuWhereverItIsInstalled) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath("prefix");
  const ProcessRun install = RunProcess("cmake", {"--install", ZELVANT_BINARY_DIR, "--prefix", prefix});
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  for (const char* file : {"bin/cadhost", "lib/libcadrt.so", "lib/cadhost/modules/zelvant.so",
                           "lib/cadhost/modules/zelvant.chm", "share/cadhost/acadm/wendelkit.mns",
                           "share/cadhost/examples/Welle.dxf", "share/cadhost/examples/zelvant.cfg",
                           "share/cadhost/examples/demo.journal", "share/cadhost/registry.reg", "share/applications/cadhost.desktop",
                           "share/icons/hicolor/scalable/apps/cadhost.svg"}) {
    EXPECT_TRUE(fs::exists(fs::path(prefix.toStdString()) / file)) << file;
  }
  // The desktop entry starts the installed program by its path: a desktop's PATH does not
  // know the prefix.
  std::ifstream entry(prefix.toStdString() + "/share/applications/cadhost.desktop");
  std::string line, exec;
  while (std::getline(entry, line)) {
    if (line.rfind("Exec=", 0) == 0) exec = line;
  }
  EXPECT_EQ(exec, "Exec=\"" + prefix.toStdString() + "/bin/cadhost\" --load zelvant.so %f");
  std::ofstream(dir.filePath("menu.journal").toStdString())
      << "@expect-line wendelkit.mns geladen.\nBOM\n@expect-line 16 BOM-Zeilen.\n";
  QStringList args = {"--headless", "--config-dir", dir.filePath("config"), "--load", "zelvant.so",
                      "--script", dir.filePath("menu.journal"),
                      prefix + "/share/cadhost/examples/Welle.dxf"};
  // A machine registry would be read first; name the installed one then.
  if (fs::exists("/etc/cadhost/registry.reg")) {
    args << "--registry" << prefix + "/share/cadhost/registry.reg";
  }
  const ProcessRun run = RunProcess(prefix + "/bin/cadhost", args);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("kann nicht geladen werden"), std::string::npos) << run.out;

  // The installed demo works from any writable folder: it imports the configuration that
  // lies beside the template and names it, and writes the workbook and the drawing there.
  const QString work = dir.filePath("arbeit");
  ASSERT_TRUE(QDir().mkpath(work));
  const QString examples = prefix + "/share/cadhost/examples";
  QStringList demo = {"--headless", "--config-dir", dir.filePath("demo-config"), "--load", "zelvant.so",
                      "--script", examples + "/demo.journal", examples + "/Welle.dxf"};
  if (fs::exists("/etc/cadhost/registry.reg")) {
    demo << "--registry" << prefix + "/share/cadhost/registry.reg";
  }
  const ProcessRun demoRun = RunProcess(prefix + "/bin/cadhost", demo, work);
  EXPECT_EQ(demoRun.exitCode, 0) << demoRun.out << demoRun.err;
  for (const char* written : {"Welle.xlsx", "Welle.dxf"}) {
    EXPECT_TRUE(fs::exists(fs::path(work.toStdString()) / written)) << written;
  }
}

}  // namespace
