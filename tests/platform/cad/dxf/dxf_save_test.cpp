/*
 * Saves a drawing into a fresh temporary folder and then looks at what is left on disk: the
 * target, its backup, and any file that should not be there. The fixture reads one known drawing
 * text, so a good save can be checked by comparing the target with that text byte for byte. Tests
 * put a short marker text such as "vorher" into existing files, which shows afterwards whether a
 * file was replaced, kept or moved to the backup name. Failures come from real obstacles in the
 * folder, from a process limit in a forked child, and from injected errors in single file calls.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "device_node.h"
#include "drawing_fixtures.h"
#include "os/file_calls.h"

namespace {

namespace fs = std::filesystem;
using drawing_fixtures::FileText;
using drawing_fixtures::Read;
using drawing_fixtures::WelleText;

// Each test gets its own folder and its own parsed drawing, so listings of the folder hold just
// what the test and the save put there.
class SaveDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dxf_save_XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so pattern holds the real folder name only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // The source text doubles as the expected output: the drawing is not changed after reading, so
    // saving it must give the same bytes again.
    drawing_ = Read(WelleText());
    ASSERT_TRUE(drawing_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Counts direct entries only; a folder counts as one, whatever it holds.
  size_t FilesInFolder() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  static void Put(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  // A set makes the comparison independent of the order in which the directory is listed. Entries
  // inside subfolders do not appear.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // For saves that must succeed. The check is not fatal, so the test goes on to its checks of the
  // files even after a failed save.
  std::string Save(const fs::path& target, bool keepBackup) const {
    std::string error;
    EXPECT_TRUE(dxf::SaveDrawing(*drawing_, target.string(), keepBackup, error)) << error;
    return error;
  }

  fs::path folder_;
  std::unique_ptr<dxf::Drawing> drawing_;
};

TEST_F(SaveDrawing, WritesTheDrawingAndLeavesNoTemporaryFile) {
  const fs::path target = folder_ / "Kopie.dxf";
  std::string error;
  ASSERT_TRUE(dxf::SaveDrawing(*drawing_, target.string(), false, error)) << error;
  EXPECT_EQ(FileText(target.string()), WelleText());
  // A temporary file left beside the target would make this count two.
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(SaveDrawing, KeepsThePreviousFileAsBak) {
  const fs::path target = folder_ / "Welle.dxf";
  Put(target, "vorher");
  // An older backup is already there, so the save has to replace it and not merely create one.
  Put(folder_ / "Welle.bak", "ganz alt");
  std::string error;
  ASSERT_TRUE(dxf::SaveDrawing(*drawing_, target.string(), true, error)) << error;
  EXPECT_EQ(FileText(target.string()), WelleText());
  EXPECT_EQ(FileText((folder_ / "Welle.bak").string()), "vorher");
  // The last extension gives way to .bak, and a name without an extension gets it appended.
  EXPECT_EQ(dxf::BackupPathOf("/a/b/Welle.dxf"), "/a/b/Welle.bak");
  EXPECT_EQ(dxf::BackupPathOf("Welle"), "Welle.bak");
}

TEST_F(SaveDrawing, AFailedSaveLeavesTheOldFileWholeAndSaysWhy) {
  std::string error;
  // The parent folder does not exist, so the save fails before anything can be written.
  EXPECT_FALSE(dxf::SaveDrawing(*drawing_, (folder_ / "fehlt" / "x.dxf").string(), false, error));
  EXPECT_NE(error.find("kann nicht angelegt werden"), std::string::npos) << error;
  // A folder in the way of the target: the rename fails, nothing else changes.
  fs::create_directory(folder_ / "Ordner.dxf");
  Put(folder_ / "Ordner.dxf" / "inhalt", "bleibt");
  // Emptied so that the next search cannot match text from the first failure.
  error.clear();
  EXPECT_FALSE(dxf::SaveDrawing(*drawing_, (folder_ / "Ordner.dxf").string(), false, error));
  EXPECT_NE(error.find("kann nicht ersetzt werden"), std::string::npos) << error;
  EXPECT_EQ(FileText((folder_ / "Ordner.dxf" / "inhalt").string()), "bleibt");
  // The one entry is the folder Ordner.dxf itself, so neither failed save left a temporary file.
  EXPECT_EQ(FilesInFolder(), 1u);
}

// Only regular files are replaced, and a read-only file or folder is refused by its mode
// bits, also when the tests run as root; each is left as it was.
TEST_F(SaveDrawing, SpecialAndReadOnlyTargetsAreRefusedAndLeftAsTheyWere) {
  ASSERT_EQ(::mkfifo((folder_ / "Rohr.dxf").c_str(), 0644), 0);
  fs::create_symlink(folder_ / "Rohr.dxf", folder_ / "ZumRohr.dxf");
  const std::string device = TestDevice(folder_.string());
  // The save has to look at what the link leads to: the link itself could be replaced by a rename,
  // and the device would then no longer be reached by that name.
  fs::create_symlink(device, folder_ / "Null.dxf");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder_ / "Dose.dxf").string();
  // The limit is strict because string::copy adds no terminating zero. The zeroed address supplies
  // it, but only if at least one byte stays free behind the path.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding creates the socket's entry in the folder; no connection is needed for the test.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  Put(folder_ / "Nurlesen.dxf", "vorher");
  fs::permissions(folder_ / "Nurlesen.dxf", fs::perms(0444));
  fs::create_directory(folder_ / "Gesperrt");
  fs::permissions(folder_ / "Gesperrt", fs::perms(0555));
  struct Case {
    const char* what;
    fs::path target;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"a named pipe", folder_ / "Rohr.dxf", "kann nicht ersetzt werden"},
      {"a link to a named pipe", folder_ / "ZumRohr.dxf", "kann nicht ersetzt werden"},
      {"a link to a device", folder_ / "Null.dxf", "kann nicht ersetzt werden"},
      {"a socket", folder_ / "Dose.dxf", "kann nicht ersetzt werden"},
      {"a read-only file", folder_ / "Nurlesen.dxf", "kann nicht ersetzt werden"},
      {"a read-only folder", folder_ / "Gesperrt" / "Neu.dxf", "kann nicht angelegt werden"},
  };
  // Taken once all obstacles exist, so each refused save is compared with the same listing. A
  // temporary file, a backup or a missing entry would show at the case that caused it.
  const std::set<std::string> before = Names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // A backup is asked for, so these cases also show that the target is refused before a .bak
    // file appears.
    EXPECT_FALSE(dxf::SaveDrawing(*drawing_, c.target.string(), true, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(Names(), before);
  }
  ::close(listener);
  EXPECT_EQ(fs::status(folder_ / "Rohr.dxf").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
  EXPECT_EQ(fs::status(folder_ / "Dose.dxf").type(), fs::file_type::socket);
  EXPECT_EQ(FileText((folder_ / "Nurlesen.dxf").string()), "vorher");
  EXPECT_EQ(fs::status(folder_ / "Nurlesen.dxf").permissions(), fs::perms(0444));
  // Names does not look into subfolders, so the locked folder needs its own check for leftovers.
  EXPECT_TRUE(fs::is_empty(folder_ / "Gesperrt"));
  fs::permissions(folder_ / "Gesperrt", fs::perms::owner_all);
}

// The backup name is replaced by the same rule: a named pipe there stops the save, and the
// drawing stays as it was.
TEST_F(SaveDrawing, ABackupNameThatIsNoRegularFileStopsTheSave) {
  // The target is an ordinary writable file here, so the refusal can only come from the backup
  // name.
  const fs::path target = folder_ / "Welle.dxf";
  Put(target, "vorher");
  ASSERT_EQ(::mkfifo((folder_ / "Welle.bak").c_str(), 0644), 0);
  std::string error;
  EXPECT_FALSE(dxf::SaveDrawing(*drawing_, target.string(), true, error));
  EXPECT_NE(error.find("Sicherung"), std::string::npos) << error;
  EXPECT_EQ(FileText(target.string()), "vorher");
  EXPECT_EQ(fs::status(folder_ / "Welle.bak").type(), fs::file_type::fifo);
  // The exact listing also rules out a temporary file left by the stopped save.
  EXPECT_EQ(Names(), (std::set<std::string>{"Welle.bak", "Welle.dxf"}));
}

// A name already ending in .bak gets a second one, so Welle.bak gives Welle.bak.bak. The test for
// that ending respects case: Welle.BAK has its extension replaced and gives Welle.bak. A file
// called just .bak is treated like the first kind and gives .bak.bak.
TEST(BackupPath, IsNeverTheDrawingsOwnName) {
  const struct {
    const char* drawing;
    const char* backup;
  } cases[] = {
      {"/a/b/Welle.dxf", "/a/b/Welle.bak"}, {"Welle", "Welle.bak"},
      {"Welle.bak", "Welle.bak.bak"},       {"/a/Welle.bak.bak", "/a/Welle.bak.bak.bak"},
      {"Welle.BAK", "Welle.bak"},           {"/a/.bak", "/a/.bak.bak"},
  };
  for (const auto& c : cases) EXPECT_EQ(dxf::BackupPathOf(c.drawing), c.backup) << c.drawing;
}

// Saving a drawing named NAME.bak used to remove it: its backup name was its own name.
TEST_F(SaveDrawing, ADrawingNamedBakKeepsItselfAndGetsABackupBesideIt) {
  const fs::path target = folder_ / "Welle.bak";
  Put(target, "vorher");
  Save(target, true);
  EXPECT_EQ(FileText(target.string()), WelleText());
  EXPECT_EQ(FileText((folder_ / "Welle.bak.bak").string()), "vorher");
  // The second save moves the result of the first into the backup, so "vorher" is gone and both
  // files hold the drawing. The number of files does not grow with each save.
  Save(target, true);
  EXPECT_EQ(FileText(target.string()), WelleText());
  EXPECT_EQ(FileText((folder_ / "Welle.bak.bak").string()), WelleText());
  EXPECT_EQ(Names(), (std::set<std::string>{"Welle.bak", "Welle.bak.bak"}));
}

// The link stays a link; the drawing it names is written and backed up beside it.
TEST_F(SaveDrawing, SavingThroughASymbolicLinkWritesTheFileItNames) {
  fs::create_directory(folder_ / "ablage");
  Put(folder_ / "ablage" / "Welle.dxf", "vorher");
  // The link text is relative and counts from the folder of the link, not from the working
  // directory of the test. A save that resolves it otherwise would miss the file.
  fs::create_symlink("ablage/Welle.dxf", folder_ / "Welle.dxf");
  Save(folder_ / "Welle.dxf", true);
  EXPECT_TRUE(fs::is_symlink(folder_ / "Welle.dxf"));
  EXPECT_EQ(FileText((folder_ / "ablage" / "Welle.dxf").string()), WelleText());
  EXPECT_EQ(FileText((folder_ / "ablage" / "Welle.bak").string()), "vorher");
  // A backup made beside the link would appear here as Welle.bak.
  EXPECT_EQ(Names(), (std::set<std::string>{"Welle.dxf", "ablage"}));
}

// A save killed while it writes (here by the file size limit) leaves its temporary file;
// the next save into the folder removes it.
TEST_F(SaveDrawing, TheTemporaryFileOfAKilledSaveGoesAtTheNextSave) {
  const fs::path target = folder_ / "Welle.dxf";
  Put(target, "vorher");
  // The text must be clearly longer than the 4096 bytes the child may write, or the save could
  // finish and nothing would be killed.
  ASSERT_GT(WelleText().size(), 8192u);
  // The limits are set in a child because they last for the whole process and the signal ends it.
  // The parent keeps running and examines the folder.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. The core
    // limit of zero keeps that from leaving a core file.
    struct rlimit small {4096, 4096}, noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // If the save returns after all, the child leaves through _exit, so it runs neither the rest
    // of the test nor TearDown, which would delete the folder under the parent. The parent then
    // sees a normal exit and fails at the signal check.
    std::string error;
    dxf::SaveDrawing(*drawing_, target.string(), true, error);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  // The two names are the untouched target and the unfinished temporary file.
  ASSERT_EQ(Names().size(), 2u);
  EXPECT_EQ(FileText(target.string()), "vorher");
  Save(target, true);
  EXPECT_EQ(Names(), (std::set<std::string>{"Welle.bak", "Welle.dxf"}));
  EXPECT_EQ(FileText(target.string()), WelleText());
}

// Every file call of a save with backup failing in turn, at each of its occurrences: the
// drawing on disk is whole, the backup is the old backup or the drawing before, no
// temporary file is left, and the failure is told.
TEST_F(SaveDrawing, EveryFailingFileCallLeavesTheDrawingWholeAndSaysWhy) {
  using os::file::Call;
  const fs::path target = folder_ / "Welle.dxf";
  const fs::path backup = folder_ / "Welle.bak";
  // Each row pairs a kind of file call with the message its failure must give. Rename has two,
  // since it can fail while the backup is put in place or while the target is replaced.
  const struct {
    Call call;
    std::vector<std::string> told;  // one of these is part of the message
  } cases[] = {
      {Call::Open, {"kann nicht angelegt werden"}},
      {Call::Write, {"Schreiben von " + target.string() + " fehlgeschlagen"}},
      {Call::Sync, {"Schreiben von " + target.string() + " fehlgeschlagen"}},
      {Call::Close, {"Schreiben von " + target.string() + " fehlgeschlagen"}},
      {Call::Link, {"Sicherung " + backup.string() + " kann nicht angelegt werden"}},
      {Call::Rename,
       {"Sicherung " + backup.string() + " kann nicht angelegt werden",
        target.string() + " kann nicht ersetzt werden"}},
  };
  for (const auto& c : cases) {
    int failures = 0;
    // Round n makes the n-th call of this kind fail. If a save makes two such calls, rounds 1 and
    // 2 must fail and round 3 goes through without the fault firing, which ends the loop. The
    // number of calls therefore need not be known here.
    for (int n = 1;; ++n) {
      SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(c.call) << ", " << n);
      // Both files are written anew in each round, so every round starts from the same state
      // whatever the last one did.
      Put(target, "vorher");
      Put(backup, "ganz alt");
      std::string error;
      os::file::ScopedFileFault fault(c.call, n, EIO);
      const bool saved = dxf::SaveDrawing(*drawing_, target.string(), true, error);
      // The fault was not reached, so this was an ordinary save and must have succeeded.
      if (!fault.Fired()) {
        EXPECT_TRUE(saved) << error;
        EXPECT_EQ(FileText(target.string()), WelleText());
        break;
      }
      ++failures;
      EXPECT_FALSE(saved);
      EXPECT_EQ(FileText(target.string()), "vorher");
      // Which of the two texts is there depends on whether the fault came before or after the
      // backup was replaced.
      EXPECT_TRUE(FileText(backup.string()) == "ganz alt" || FileText(backup.string()) == "vorher");
      EXPECT_EQ(Names(), (std::set<std::string>{"Welle.bak", "Welle.dxf"}));
      bool told = false;
      for (const std::string& text : c.told) told = told || error.find(text) != std::string::npos;
      EXPECT_TRUE(told) << error;
    }
    // Without one failure the save never made this kind of call, and the row would have tested
    // nothing.
    EXPECT_GT(failures, 0);
  }
  // A file system without hard links gets a copied backup.
  Put(target, "vorher");
  {
    // The error number decides: EIO from the same call stops the save in the table above, while
    // EPERM, which link gives where hard links are not supported, makes it fall back to a copy.
    os::file::ScopedFileFault noLinks(Call::Link, 1, EPERM);
    Save(target, true);
    EXPECT_TRUE(noLinks.Fired());
  }
  EXPECT_EQ(FileText(backup.string()), "vorher");
  // Backup and target must be separate files, not two names for one.
  EXPECT_FALSE(fs::equivalent(target, backup));
}

TEST_F(SaveDrawing, ReadingAMissingOrDamagedFileSaysWhy) {
  dxf::ReadResult missing = dxf::ReadDrawingFile((folder_ / "nicht.dxf").string());
  EXPECT_FALSE(missing.drawing);
  EXPECT_NE(missing.reason.find("Datei kann nicht geöffnet werden"), std::string::npos);
  // A folder gets a message of its own, compared in full here.
  EXPECT_EQ(dxf::ReadDrawingFile(folder_.string()).reason, "ist ein Ordner, keine Datei");
  const fs::path truncated = folder_ / "kaputt.dxf";
  // The cut keeps the first 20000 bytes, so the text must be longer than that for the file to
  // count as damaged.
  Put(truncated, WelleText().substr(0, 20000));
  dxf::ReadResult damaged = dxf::ReadDrawingFile(truncated.string());
  EXPECT_FALSE(damaged.drawing);
  // The reported line must lie near the cut, far into the file, not at its start.
  EXPECT_GT(damaged.line, 1000);
  EXPECT_NE(damaged.reason.find("Datei endet"), std::string::npos) << damaged.reason;
}

}  // namespace
