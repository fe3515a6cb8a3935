// Reading a whole file of outside input: the bound on its size (a sparse file stands for a
// huge one), files that are no regular file, and streams that tell no size.
#include "os/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "temp_folder.h"

namespace {

using os::FileKinds;
using os::WholeFileRefusal;

TEST(WholeFile, RegularFilesAreReadWithinTheBoundAndRefusedUnreadBeyondIt) {
  const TempFolder folder;
  constexpr size_t kBound = size_t{1} << 20;
  { std::ofstream(folder.File("passt")) << "Inhalt"; }
  std::filesystem::resize_file(folder.File("passt"), kBound);
  { std::ofstream(folder.File("zu-gross")) << "Inhalt"; }
  std::filesystem::resize_file(folder.File("zu-gross"), kBound + 1);
  ASSERT_EQ(::mkfifo(folder.File("rohr").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string path;
    FileKinds kinds;
    WholeFileRefusal refusal;
  };
  const std::vector<Case> cases = {
      {"as large as the bound", folder.File("passt"), FileKinds::RegularOnly, WholeFileRefusal::None},
      {"one byte larger", folder.File("zu-gross"), FileKinds::RegularOnly, WholeFileRefusal::TooLarge},
      {"missing", folder.File("fehlt"), FileKinds::RegularOnly, WholeFileRefusal::Missing},
      {"a folder", folder.Path(), FileKinds::RegularOrStream, WholeFileRefusal::Folder},
      // Opening does not wait for a writer that never comes.
      {"a named pipe", folder.File("rohr"), FileKinds::RegularOnly, WholeFileRefusal::NotRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = "alt";
    EXPECT_EQ(os::ReadWholeFile(c.path, kBound, c.kinds, bytes), c.refusal);
    if (c.refusal == WholeFileRefusal::None) {
      EXPECT_EQ(bytes.size(), kBound);
      EXPECT_EQ(bytes.substr(0, 6), "Inhalt");
    } else {
      EXPECT_TRUE(bytes.empty());
    }
  }
}

// A pipe tells no size: what comes through it is taken up to the bound, and one byte more
// refuses it.
TEST(WholeFile, StreamsAreReadUpToTheBound) {
  // What is sent fits into the pipe, so the writer is done before the reader stops.
  for (const size_t sent : {size_t{100}, size_t{101}, size_t{60000}}) {
    SCOPED_TRACE(sent);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      const std::string data(sent, 'x');
      size_t done = 0;
      while (done < data.size()) {
        const ssize_t n = ::write(ends[1], data.data() + done, data.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(ends[1]);
    });
    std::string bytes;
    const WholeFileRefusal refusal = os::ReadWholeFile("/dev/fd/" + std::to_string(ends[0]), 100,
                                                       FileKinds::RegularOrStream, bytes);
    ::close(ends[0]);
    writer.join();
    if (sent <= 100) {
      EXPECT_EQ(refusal, WholeFileRefusal::None);
      EXPECT_EQ(bytes, std::string(sent, 'x'));
    } else {
      EXPECT_EQ(refusal, WholeFileRefusal::TooLarge);
    }
  }
}

}  // namespace
