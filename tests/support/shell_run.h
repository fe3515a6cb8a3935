#pragma once
// Runs a command line in the shell for a test and keeps what it printed: the programs under
// test, and the outside readers (python3-ezdxf, poppler, the workbook dumper) that check
// their files.

#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace testsupport {

struct ShellRun {
  std::string out;  // standard output only; the command line redirects the rest
  int status = -1;  // the exit code; -1 when the shell did not start or did not exit
};

inline ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// What a shell command printed on standard output and standard error.
inline std::string CommandOutput(const std::string& command) { return RunShell(command + " 2>&1").out; }

// `text` as one word for the shell, whatever it holds.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The lines of what a command printed, each once and sorted: for outputs whose order does
// not matter.
inline std::set<std::string> LineSet(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

}  // namespace testsupport
