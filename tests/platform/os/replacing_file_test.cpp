// Replacing a file whole or not at all: permissions, symbolic links, temporary files that a
// killed writer left, and every file call failing in turn.

#include "os/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "device_node.h"
#include "os/file_calls.h"
#include "temp_folder_test.h"

namespace {

namespace fs = std::filesystem;
using os::ReplacingFile;
using os::file::Call;

class ReplacingFileTest : public TempFolderTest {
 protected:
  std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::set<std::string> Names() const { return Names(dir_); }
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  // A writer of `path` killed in the middle of writing, in a process of its own.
  static void KillWriterMidway(const std::string& path) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ReplacingFile file(path);
      file.Write("halb geschrieben");
      ::raise(SIGKILL);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
};

TEST_F(ReplacingFileTest, TheOldFileStaysUntilCommitAndKeepsItsPermissions) {
  const std::string path = PathOf("liste.cfg");
  Put(path, "alt");
  ::chmod(path.c_str(), 0640);
  {
    ReplacingFile file(path);
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(file.Write("ne"));
    EXPECT_TRUE(file.WriteAt(2, "u"));
    EXPECT_EQ(Text(path), "alt");
    EXPECT_EQ(Names().size(), 2u);  // the old file and the temporary one
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(file.descriptor(), -1);
    EXPECT_FALSE(file.Write("mehr"));
  }
  EXPECT_EQ(Text(path), "neu");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(Names(), std::set<std::string>{"liste.cfg"});

  // Left without Commit: the old file is untouched and the temporary file gone.
  { ReplacingFile(path).Write("verworfen"); }
  EXPECT_EQ(Text(path), "neu");
  EXPECT_EQ(Names(), std::set<std::string>{"liste.cfg"});

  // New files, and Mode::New, get 0666 less the umask.
  const mode_t mask = ::umask(027);
  for (const auto& [name, mode] : {std::pair{"neu.cfg", ReplacingFile::Mode::KeepTarget},
                                   std::pair{"liste.cfg", ReplacingFile::Mode::New}}) {
    ReplacingFile file(PathOf(name), mode);
    EXPECT_TRUE(file.Write("x") && file.Commit()) << name;
    EXPECT_EQ(ModeOf(PathOf(name)), 0640u) << name;
  }
  ::umask(mask);
}

// The file a link points to is written; the link stays a link.
TEST_F(ReplacingFileTest, SymbolicLinksAreFollowedToTheFileTheyName) {
  fs::create_directory(dir_ / "ablage");
  Put(PathOf("ablage/echt.dxf"), "alt");
  struct Case {
    const char* what;
    std::string link;
    std::string linkTarget;  // as written into the link
    std::string written;     // the file that must receive the contents
  };
  const std::vector<Case> cases = {
      {"relative", "rel.dxf", "ablage/echt.dxf", PathOf("ablage/echt.dxf")},
      {"absolute", "abs.dxf", PathOf("ablage/echt.dxf"), PathOf("ablage/echt.dxf")},
      {"chain", "kette.dxf", "rel.dxf", PathOf("ablage/echt.dxf")},
      {"relative inside its folder", "ablage/kurz.dxf", "echt.dxf", PathOf("ablage/echt.dxf")},
      {"to a file not there yet", "offen.dxf", "ablage/neu.dxf", PathOf("ablage/neu.dxf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_symlink(c.linkTarget, PathOf(c.link));
    ReplacingFile file(PathOf(c.link));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(fs::path(file.path()).lexically_normal(), fs::path(c.written).lexically_normal());
    EXPECT_TRUE(file.Write(c.what) && file.Commit());
    EXPECT_TRUE(fs::is_symlink(PathOf(c.link)));
    EXPECT_EQ(Text(c.written), c.what);
  }
  EXPECT_EQ(Names(dir_ / "ablage"), (std::set<std::string>{"echt.dxf", "kurz.dxf", "neu.dxf"}));

  fs::create_symlink("schleife-b", PathOf("schleife-a"));
  fs::create_symlink("schleife-a", PathOf("schleife-b"));
  ReplacingFile loop(PathOf("schleife-a"));
  EXPECT_EQ(loop.failedStep(), ReplacingFile::Step::Resolve);
  EXPECT_EQ(loop.error(), ELOOP);
  EXPECT_FALSE(loop.Write("x") || loop.Commit());
  EXPECT_TRUE(fs::is_symlink(PathOf("schleife-a")));
}

// A writer killed in the middle leaves its temporary file; the next writer in that folder
// removes it, and nothing else: not another writer's file in use, not files of other names.
TEST_F(ReplacingFileTest, TemporaryFilesOfAKilledWriterGoAtTheNextWrite) {
  const std::string path = PathOf("Welle.dxf");
  Put(path, "alt");
  ReplacingFile inUse(PathOf("Kopie.dxf"));
  ASSERT_TRUE(inUse.ok());
  const std::string inUseName = fs::path(inUse.temporaryPath()).filename().string();
  KillWriterMidway(path);
  ASSERT_EQ(Names().size(), 3u);

  const std::set<std::string> foreign = {".Welle.dxf.abc123", "Welle.dxf.zvsave-abcdef",
                                         ".Welle.dxf.zvsave-abc", ".Welle.dxf.zvsave-ab-def",
                                         ".ordner.zvsave-AAAAAA", ".link.zvsave-BBBBBB"};
  for (const std::string& name : foreign) {
    if (name.starts_with(".ordner")) {
      fs::create_directory(PathOf(name));
    } else if (name.starts_with(".link")) {
      fs::create_symlink("Welle.dxf", PathOf(name));
    } else {
      Put(PathOf(name), "fremd");
    }
  }
  std::set<std::string> expected = foreign;
  expected.insert({"Welle.dxf", inUseName});
  EXPECT_EQ(os::RemoveStaleTemporaries(dir_.string()), 1);
  EXPECT_EQ(Names(), expected);

  // The next writer cleans up by itself.
  KillWriterMidway(path);
  EXPECT_EQ(Names().size(), expected.size() + 1);
  ReplacingFile next(path);
  EXPECT_TRUE(next.Write("neu") && next.Commit());
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Text(path), "neu");
  EXPECT_EQ(Text(PathOf(".Welle.dxf.abc123")), "fremd");
}

// Writers side by side in one folder, each cleaning the folder as it starts (as hosts of a
// batch export do): a cleaner that has just locked a new writer's temporary file to look at it
// must not make that writer go on without its claim, to have the file removed under it.
TEST_F(ReplacingFileTest, WritersSideBySideNeverLoseTheirTemporaryFiles) {
  std::atomic<bool> writing{true};
  std::thread cleaner([&] {
    while (writing) os::RemoveStaleTemporaries(dir_.string());
  });
  std::atomic<int> failures{0};
  const auto writeMany = [&](const std::string& prefix) {
    for (int i = 0; i < 200; ++i) {
      ReplacingFile file(PathOf(prefix + std::to_string(i) + ".xlsx"));
      if (!(file.Write("inhalt") && file.Commit())) ++failures;
    }
  };
  std::thread other(writeMany, "b");
  writeMany("a");
  other.join();
  writing = false;
  cleaner.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(Names().size(), 400u);
}

// Each call of a replacement failing in turn, at every occurrence: the old file is whole,
// no temporary file is left, and the failing step and its cause are told.
TEST_F(ReplacingFileTest, EveryFailingCallLeavesTheOldFileWhole) {
  const std::string path = PathOf("stueck.cfg");
  const std::string old = "die alte Datei";
  const std::string chunk(100000, 'n');
  const struct {
    Call call;
    ReplacingFile::Step step;
  } cases[] = {
      {Call::Open, ReplacingFile::Step::Create}, {Call::Write, ReplacingFile::Step::Write},
      {Call::Sync, ReplacingFile::Step::Sync},   {Call::Close, ReplacingFile::Step::Close},
      {Call::Rename, ReplacingFile::Step::Rename},
  };
  for (const auto& c : cases) {
    int failures = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(::testing::Message() << "step " << static_cast<int>(c.step) << ", call " << n);
      Put(path, old);
      os::file::ScopedFileFault fault(c.call, n, EIO);
      ReplacingFile file(path);
      const bool written = file.Write(chunk) && file.Write(chunk) && file.Commit();
      if (!fault.Fired()) {
        EXPECT_TRUE(written);
        EXPECT_EQ(Text(path), chunk + chunk);
        break;
      }
      ++failures;
      EXPECT_FALSE(written);
      EXPECT_EQ(file.failedStep(), c.step);
      EXPECT_EQ(file.error(), EIO);
      EXPECT_EQ(Text(path), old);
      EXPECT_EQ(Names().size(), file.failedStep() == ReplacingFile::Step::Create ? 1u : 2u);
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(Names(), std::set<std::string>{"stueck.cfg"});
  }
}

// Only a regular file that may be written is replaced, judged by its mode bits also when
// the process runs as root; a folder whose bits forbid writing gets no file. Each target
// stays as it was and no temporary file is left.
TEST_F(ReplacingFileTest, OnlyRegularFilesThatMayBeWrittenAreReplaced) {
  ASSERT_EQ(::mkfifo(PathOf("rohr").c_str(), 0666), 0);
  fs::create_symlink("rohr", PathOf("zum-rohr"));
  const std::string device = TestDevice(dir_.string());
  fs::create_symlink(device, PathOf("null"));
  fs::create_directory(PathOf("ordner"));
  Put(PathOf("nurlesen"), "alt");
  ::chmod(PathOf("nurlesen").c_str(), 0444);
  fs::create_directory(PathOf("gesperrt"));
  ::chmod(PathOf("gesperrt").c_str(), 0555);
  struct Case {
    const char* what;
    std::string target;
    ReplacingFile::Step step;
    int error;
  };
  const std::vector<Case> cases = {
      {"a named pipe", PathOf("rohr"), ReplacingFile::Step::Target, EACCES},
      {"a link to a named pipe", PathOf("zum-rohr"), ReplacingFile::Step::Target, EACCES},
      {"a link to a device", PathOf("null"), ReplacingFile::Step::Target, EACCES},
      {"a folder", PathOf("ordner"), ReplacingFile::Step::Target, EISDIR},
      {"a read-only file", PathOf("nurlesen"), ReplacingFile::Step::Target, EACCES},
      {"in a read-only folder", PathOf("gesperrt/neu"), ReplacingFile::Step::Create, EACCES},
  };
  const std::set<std::string> before = Names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplacingFile file(c.target);
    EXPECT_EQ(file.failedStep(), c.step);
    EXPECT_EQ(file.error(), c.error);
    EXPECT_FALSE(file.Write("neu") || file.Commit());
    EXPECT_EQ(Names(), before);
  }
  EXPECT_EQ(fs::status(PathOf("rohr")).type(), fs::file_type::fifo);
  EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
  EXPECT_EQ(Text(PathOf("nurlesen")), "alt");
  EXPECT_EQ(ModeOf(PathOf("nurlesen")), 0444u);
  EXPECT_TRUE(fs::is_empty(PathOf("gesperrt")));
  EXPECT_FALSE(os::MayWrite(PathOf("nurlesen")));
  EXPECT_FALSE(os::MayWrite(PathOf("gesperrt")));
  EXPECT_TRUE(os::MayWrite(PathOf("ordner")));
  EXPECT_FALSE(os::MayWrite(PathOf("fehlt")));

  // A target that becomes a named pipe while the writer works is not replaced either.
  Put(PathOf("liste"), "alt");
  ReplacingFile late(PathOf("liste"));
  ASSERT_TRUE(late.Write("neu"));
  fs::remove(PathOf("liste"));
  ASSERT_EQ(::mkfifo(PathOf("liste").c_str(), 0666), 0);
  EXPECT_FALSE(late.Commit());
  EXPECT_EQ(late.failedStep(), ReplacingFile::Step::Target);
  EXPECT_EQ(fs::status(PathOf("liste")).type(), fs::file_type::fifo);

  // A link replaces only a regular file too.
  Put(PathOf("quelle"), "jetzt");
  EXPECT_FALSE(os::ReplaceWithLink(PathOf("quelle"), PathOf("rohr")));
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(os::ReplaceWithLink(PathOf("quelle"), PathOf("null")));
  EXPECT_EQ(fs::status(PathOf("rohr")).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(PathOf("null")));
  ::chmod(PathOf("gesperrt").c_str(), 0755);
}

TEST_F(ReplacingFileTest, ALinkReplacesANameInOneStep) {
  const std::string drawing = PathOf("Welle.dxf");
  const std::string backup = PathOf("Welle.bak");
  Put(drawing, "jetzt");
  Put(backup, "früher");
  EXPECT_TRUE(os::ReplaceWithLink(drawing, backup));
  EXPECT_EQ(Text(backup), "jetzt");
  EXPECT_TRUE(fs::equivalent(drawing, backup));
  // Already a name of the same file: nothing changes, no temporary name stays.
  EXPECT_TRUE(os::ReplaceWithLink(drawing, backup));
  EXPECT_EQ(Names(), (std::set<std::string>{"Welle.bak", "Welle.dxf"}));

  Put(backup + "2", "früher");
  for (Call call : {Call::Link, Call::Rename}) {
    SCOPED_TRACE(static_cast<int>(call));
    os::file::ScopedFileFault fault(call, 1, EIO);
    EXPECT_FALSE(os::ReplaceWithLink(drawing, backup + "2"));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(Text(backup + "2"), "früher");
    EXPECT_EQ(Names().size(), 3u);
  }
  EXPECT_FALSE(os::ReplaceWithLink(PathOf("fehlt.dxf"), backup));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Text(backup), "jetzt");
}

}  // namespace
