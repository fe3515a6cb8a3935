#pragma once
// One child process with its standard output and error collected through pipes. The child
// leads a process group of its own, so that ending it also ends whatever it started; its
// standard input is /dev/null. The destructor ends a child that still runs and reaps it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace batch {

class HostProcess {
 public:
  HostProcess() = default;
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Starts `program` with `args` (without the program's name); false with `error`.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             std::string& error);

  // The pipes still open (for poll); -1 for one that reached its end.
  int OutDescriptor() const { return out_; }
  int ErrDescriptor() const { return err_; }
  // Reads what a readable pipe holds; closes it at its end.
  void ReadOut() { Drain(out_, out); }
  void ReadErr() { Drain(err_, err); }
  bool PipesClosed() const { return out_ < 0 && err_ < 0; }

  // Sends `signal` to the child's process group.
  void Signal(int signal);
  // Reaps the child when it has ended; true once it has. With `wait` it waits for that.
  bool Reap(bool wait);
  // After Reap: the exit status, or -1 with the signal that ended the child.
  int ExitStatus() const { return exitStatus_; }
  int TermSignal() const { return termSignal_; }
  bool Running() const { return pid_ > 0; }

  std::string out;
  std::string err;

 private:
  static void Drain(int& descriptor, std::string& text);
  void CloseDescriptors();

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int exitStatus_ = -1;
  int termSignal_ = 0;
};

}  // namespace batch
