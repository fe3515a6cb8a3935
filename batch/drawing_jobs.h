#pragma once
// Which drawings a run exports and which workbook each one writes, settled before any host
// starts.

#include <string>
#include <vector>

namespace batch {

struct DrawingJob {
  std::string drawing;       // as the user named or the folder search found it
  std::string target;        // the workbook, in the same form
  std::string drawingPath;   // absolute, for the host
  std::string targetPath;    // absolute, for the host
};

// The drawings that `inputs` name, in order: a file as it is, a folder searched (with its
// subfolders, in name order) for files ending in ".dxf" in any letter case. A drawing named
// twice counts once. False with `error` for an input that does not exist, a folder that
// cannot be searched, or a path with a line break (the host's journal could not carry it).
bool CollectDrawings(const std::vector<std::string>& inputs, std::vector<std::string>& drawings,
                     std::string& error);

// The job of each drawing: the workbook name that the export wizard's first page proposes
// for it with the template `templatePath` (.xlsm for a macro template), in `outputFolder`
// when that is not empty.
std::vector<DrawingJob> PlanJobs(const std::vector<std::string>& drawings,
                                 const std::string& outputFolder,
                                 const std::string& templatePath);

// One text per workbook that two or more drawings would write ("Z -> W" for each); empty
// when every target is written by one drawing only.
std::vector<std::string> TargetConflicts(const std::vector<DrawingJob>& jobs);

}  // namespace batch
