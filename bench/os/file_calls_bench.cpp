// Benchmark of the file calls while no fault is armed, beside their peer, the plain system
// calls: small writes to /dev/null (the cheapest write there is, so any cost of the layer
// shows most) and small writes with a sync to a file in the temporary folder. The two run in
// turns, several rounds each; the best round of each is compared.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/file_calls.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Calls {
  const char* name;
  ssize_t (*write)(int, const void*, size_t);
  int (*sync)(int);
};

ssize_t PlainWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int PlainSync(int fd) { return ::fsync(fd); }

const Calls kPeer{"system calls", PlainWrite, PlainSync};
const Calls kLayer{"os::file", os::file::Write, os::file::Sync};

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// `count` writes of 64 bytes, a sync after every `syncEvery` writes (0: none).
double Run(const Calls& calls, int fd, int count, int syncEvery) {
  char chunk[64] = {};
  const Clock::time_point start = Clock::now();
  for (int i = 1; i <= count; ++i) {
    if (calls.write(fd, chunk, sizeof chunk) != static_cast<ssize_t>(sizeof chunk)) std::abort();
    if (syncEvery > 0 && i % syncEvery == 0 && calls.sync(fd) != 0) std::abort();
  }
  return Seconds(Clock::now() - start);
}

void Compare(const char* what, int fd, int count, int syncEvery, int rounds) {
  double peer = 1e30, layer = 1e30;
  for (int round = 0; round < rounds; ++round) {
    peer = std::min(peer, Run(kPeer, fd, count, syncEvery));
    layer = std::min(layer, Run(kLayer, fd, count, syncEvery));
  }
  std::printf("%-34s %s %.4f s, %s %.4f s, ratio %.3f\n", what, kPeer.name, peer, kLayer.name,
              layer, layer / peer);
}

}  // namespace

int main() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return 1;
  Compare("2,000,000 writes to /dev/null", null, 2000000, 0, 5);
  ::close(null);

  const std::string path =
      (std::filesystem::temp_directory_path() / ("file_calls_bench." + std::to_string(::getpid())))
          .string();
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) return 1;
  Compare("20,000 file writes, a sync per 100", file, 20000, 100, 3);
  ::close(file);
  ::unlink(path.c_str());
  return 0;
}
