/*
 * Writes the script that steers one host and interprets what that host printed. ExportJournal and
 * ReadHostOutcome are two ends of one exchange: both rest on the same success text, the first to
 * make the host check for it, the second to find the row count. The reader sorts the output into
 * the success line, routine lines and the rest, which becomes the reason when the run failed.
 */
#include "host_journal.h"

#include <sstream>
#include <vector>

namespace batch {

namespace {

// Has to match the command's output byte for byte; otherwise the journal's check and the count
// below both miss it.
constexpr const char* kSuccessText = "Einträge wurden erfolgreich exportiert";

bool StartsWith(const std::string& text, const std::string& prefix) {
  // With start position 0, rfind compares only at the beginning and does not search the whole
  // text.
  return text.rfind(prefix, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The host's and the command's routine lines, which say nothing about a failure.
bool IsRoutineLine(const std::string& line) {
  return StartsWith(line, "Befehl:") || StartsWith(line, "Konfigurationsdatei <") ||
         StartsWith(line, "Excel-Datei <") || StartsWith(line, "Export fehlgeschlagen:") ||
         (StartsWith(line, "Menü ") && EndsWith(line, " geladen.")) ||
         (StartsWith(line, "Zeichnung ") &&
          (EndsWith(line, " geöffnet.") || EndsWith(line, " gespeichert.")));
}

// Where the success line begins with its count ("15 Einträge ..."), the count.
bool SuccessCount(const std::string& line, int& count) {
  // At least one character and a blank must precede the text. For "15 Einträge ..." it is found at
  // 3, the blank is at 2, and the first two characters give 15.
  const size_t at = line.find(kSuccessText);
  if (at == std::string::npos || at < 2 || line[at - 1] != ' ') return false;
  try {
    // stoi throws when there is no number or it does not fit an int; such a line is then no
    // success line.
    count = std::stoi(line.substr(0, at - 1));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

std::string ExportJournal(const DrawingJob& job, const std::string& configFile, bool renumber) {
  // The drawing's name must be free of line breaks, or the rest of it would be read as a journal
  // line; CollectDrawings refuses such paths.
  std::string journal = "# zelvant-export: " + job.drawing + "\n";
  journal += "@expect-line Zeichnung " + job.drawingPath + " geöffnet.\n";
  journal += "REXBATCH\n";
  // An empty configFile leaves an empty line, which is the Enter that selects the store.
  journal += configFile + "\n";
  journal += job.targetPath + "\n";
  journal += std::string("@expect-line ") + kSuccessText + "\n";
  if (renumber) {
    journal += "SAVE\n";
    journal += "@expect-line Zeichnung " + job.drawingPath + " gespeichert.\n";
  }
  return journal;
}

HostOutcome ReadHostOutcome(int exitStatus, const std::string& out, const std::string& err) {
  HostOutcome outcome;
  std::string reasons;
  for (const std::string& line : Lines(out)) {
    int count = 0;
    if (SuccessCount(line, count)) {
      outcome.lines = count;
      outcome.message = line;
      continue;
    }
    if (IsRoutineLine(line)) continue;
    reasons += (reasons.empty() ? "" : "; ") + line;
  }
  // The journal's own complaint only repeats what the lines above say; the host's other
  // complaints (a module that would not load, a damaged store) are reasons too.
  for (const std::string& line : Lines(err)) {
    if (StartsWith(line, "journal:") || (StartsWith(line, "cadhost: Zeichnung ") &&
                                         EndsWith(line, " kann nicht gelesen werden"))) {
      continue;
    }
    reasons += (reasons.empty() ? "" : "; ") + line;
  }
  // Both signs are required: a host that exits with 0 but printed no success line has failed.
  outcome.succeeded = exitStatus == 0 && !outcome.message.empty();
  if (!outcome.succeeded) {
    // The success line may have been read before a later step such as the save failed, so its
    // count and text are discarded.
    outcome.lines = 0;
    outcome.message = reasons;
    if (outcome.message.empty()) {
      // Used when the host gave no reason: exit status 3 gives "cadhost endete mit Status 3".
      outcome.message = exitStatus < 0 ? "cadhost wurde abgebrochen"
                                       : "cadhost endete mit Status " + std::to_string(exitStatus);
    }
  }
  return outcome;
}

}  // namespace batch
