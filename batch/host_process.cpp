#include "host_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace batch {

namespace {

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

// A pipe whose ends are closed on exec; the child's end is put in place by dup2.
bool MakePipe(int ends[2]) {
  return ::pipe2(ends, O_CLOEXEC) == 0;
}

}  // namespace

HostProcess::~HostProcess() {
  if (pid_ > 0) {
    Signal(SIGKILL);
    Reap(true);
  }
  CloseDescriptors();
}

void HostProcess::CloseDescriptors() {
  CloseIfOpen(out_);
  CloseIfOpen(err_);
}

bool HostProcess::Start(const std::string& program, const std::vector<std::string>& args,
                        std::string& error) {
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (!MakePipe(outPipe) || !MakePipe(errPipe)) {
    error = std::string("keine Pipe: ") + strerror(errno);
    CloseIfOpen(outPipe[0]);
    CloseIfOpen(outPipe[1]);
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The child starts with the signals' default actions, whatever this program set.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                            POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  CloseIfOpen(outPipe[1]);
  CloseIfOpen(errPipe[1]);
  if (spawned != 0) {
    error = program + " kann nicht gestartet werden: " + strerror(spawned);
    CloseIfOpen(outPipe[0]);
    CloseIfOpen(errPipe[0]);
    return false;
  }
  pid_ = pid;
  out_ = outPipe[0];
  err_ = errPipe[0];
  ::fcntl(out_, F_SETFL, O_NONBLOCK);
  ::fcntl(err_, F_SETFL, O_NONBLOCK);
  return true;
}

void HostProcess::Drain(int& descriptor, std::string& text) {
  if (descriptor < 0) return;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    CloseIfOpen(descriptor);  // the end, or an error that ends the pipe as well
    return;
  }
}

void HostProcess::Signal(int signal) {
  if (pid_ > 0) ::kill(-pid_, signal);
}

bool HostProcess::Reap(bool wait) {
  if (pid_ <= 0) return true;
  // First only look: while the ended child is not reaped its id cannot be reused, so the
  // rest of its group (whatever the host started) can be ended safely before the reaping,
  // and nothing keeps working on the drawing's files after its result counts.
  siginfo_t info{};
  int looked = -1;
  do {
    looked = ::waitid(P_PID, static_cast<id_t>(pid_), &info,
                      WEXITED | WNOWAIT | (wait ? 0 : WNOHANG));
  } while (looked < 0 && errno == EINTR);
  if (looked == 0 && info.si_pid == 0) return false;  // still running
  ::kill(-pid_, SIGKILL);
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = ::waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == pid_ && WIFEXITED(status)) {
    exitStatus_ = WEXITSTATUS(status);
  } else if (reaped == pid_ && WIFSIGNALED(status)) {
    exitStatus_ = -1;
    termSignal_ = WTERMSIG(status);
  }
  pid_ = -1;
  return true;
}

}  // namespace batch
