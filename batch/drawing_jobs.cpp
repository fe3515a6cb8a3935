/*
 * Turns the command line's inputs into a list of jobs before any host runs. CollectDrawings
 * expands folders and drops repeated drawings, PlanJobs gives each remaining drawing its workbook,
 * and TargetConflicts then finds workbooks claimed more than once. Each path is carried in two
 * forms, the user's for messages and an absolute one for comparing and for the host.
 */
#include "drawing_jobs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "export/workbook_extension.h"
#include "wizard/first_page.h"

namespace batch {

namespace fs = std::filesystem;

namespace {

bool IsDrawingName(const fs::path& path) {
  std::string extension = path.extension().string();
  // The parameter is an unsigned char because tolower is undefined for negative values, which
  // bytes above 0x7F can be in a plain char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".dxf";
}

// Works on the text of the path and resolves no symbolic links: in /p, "x/../a.dxf" becomes
// "/p/a.dxf". If the current folder cannot be determined, the path stays relative.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? fs::path(path) : absolute).lexically_normal().string();
}

// The drawings below `folder`, sorted by path; symbolic links to folders are not followed,
// so that a link loop cannot make the search endless.
bool SearchFolder(const fs::path& folder, std::vector<std::string>& found, std::string& error) {
  std::error_code failure;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                      failure);
  // Gathered apart from `found`, so that sorting leaves the drawings of earlier inputs in place
  // and a failed search adds nothing.
  std::vector<std::string> drawings;
  for (; !failure && it != fs::recursive_directory_iterator(); it.increment(failure)) {
    // An entry whose type cannot be read counts as no regular file and is passed over, without
    // failing the search.
    std::error_code ignored;
    if (it->is_regular_file(ignored) && IsDrawingName(it->path())) {
      drawings.push_back(it->path().string());
    }
  }
  if (failure) {
    error = "Ordner " + folder.string() + " kann nicht durchsucht werden: " + failure.message();
    return false;
  }
  std::sort(drawings.begin(), drawings.end());
  found.insert(found.end(), drawings.begin(), drawings.end());
  return true;
}

}  // namespace

bool CollectDrawings(const std::vector<std::string>& inputs, std::vector<std::string>& drawings,
                     std::string& error) {
  std::vector<std::string> found;
  for (const std::string& input : inputs) {
    std::error_code failure;
    const fs::file_status status = fs::status(input, failure);
    if (fs::is_directory(status)) {
      if (!SearchFolder(input, found, error)) return false;
    } else if (fs::exists(status)) {
      // A file named directly is taken whatever its extension; the .dxf test applies to folder
      // searches only.
      found.push_back(input);
    } else {
      error = "Zeichnung oder Ordner " + input + " nicht gefunden";
      return false;
    }
  }
  std::set<std::string> seen;
  for (const std::string& drawing : found) {
    if (drawing.find_first_of("\r\n") != std::string::npos) {
      error = "Pfad mit Zeilenumbruch wird nicht unterstützt: " + drawing;
      return false;
    }
    // The first spelling is kept: in /p, "a.dxf" followed by "./a.dxf" leaves "a.dxf". Drawings
    // are appended as they pass, so after a failure the list may be partly filled.
    if (seen.insert(AbsolutePath(drawing)).second) drawings.push_back(drawing);
  }
  return true;
}

std::vector<DrawingJob> PlanJobs(const std::vector<std::string>& drawings,
                                 const std::string& outputFolder,
                                 const std::string& templatePath) {
  const std::string extension = WorkbookExtensionFor(templatePath);
  std::vector<DrawingJob> jobs;
  jobs.reserve(drawings.size());
  for (const std::string& drawing : drawings) {
    DrawingJob job;
    job.drawing = drawing;
    job.drawingPath = AbsolutePath(drawing);
    // The host proposes from the drawing's name as it was opened, which is drawingPath.
    const std::string proposed = ProposedWorkbookName(job.drawingPath, extension);
    if (outputFolder.empty()) {
      job.target = ProposedWorkbookName(drawing, extension);
      job.targetPath = proposed;
    } else {
      // Only the file name is kept, so drawings from different folders can end up with the same
      // target.
      const fs::path name = fs::path(proposed).filename();
      job.target = (fs::path(outputFolder) / name).string();
      job.targetPath = AbsolutePath(job.target);
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// Groups by absolute target, so different spellings of one path still meet. The map holds pointers
// into `jobs`, which must not change meanwhile.
std::vector<std::string> TargetConflicts(const std::vector<DrawingJob>& jobs) {
  std::map<std::string, std::vector<const DrawingJob*>> byTarget;
  for (const DrawingJob& job : jobs) byTarget[job.targetPath].push_back(&job);
  std::vector<std::string> conflicts;
  for (const DrawingJob& job : jobs) {
    const auto& writers = byTarget[job.targetPath];
    // Only the first writer reports, which gives one text per workbook in job order: if A and C
    // share W and B does not, A yields "A, C -> W" and B and C are skipped.
    if (writers.size() < 2 || writers.front() != &job) continue;
    std::string text;
    for (const DrawingJob* writer : writers) {
      if (!text.empty()) text += ", ";
      text += writer->drawing;
    }
    conflicts.push_back(text + " -> " + job.target);
  }
  return conflicts;
}

}  // namespace batch
