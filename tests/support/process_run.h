#pragma once
// Runs a program for a test through QProcess, without a shell, and keeps its exit code and
// what it wrote on each stream.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace testsupport {

struct ProcessRun {
  int exitCode = -1;  // -1 as well when the program did not end in time
  std::string out, err;
};

// `program` with `args`, started in `folder` (this process's folder when empty). A program
// that has not ended after `timeoutMs` is killed and gives no output.
inline ProcessRun RunProcess(const QString& program, const QStringList& args, const QString& folder = {},
                             int timeoutMs = 120000) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, args);
  ProcessRun run;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

}  // namespace testsupport
