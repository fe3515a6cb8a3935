/*
 * Turns the command line of the batch program into BatchOptions and supplies its usage, help and
 * version texts. ParseBatchOptions walks the words once, sorting them into inputs, switches and
 * options with a value, and checks what depends on several options only after the loop. The first
 * bad word ends the parse with a German message in error; options may then be partly filled and
 * should not be used. When an option with a value is repeated, the last one wins.
 */
#include "batch_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace batch {

namespace {

// The whole text must be one decimal number: "4x", " 4", "+4", an empty text and a number too
// large for int are all refused, and jobs then keeps its value.
bool ParseJobs(const std::string& text, int& jobs) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || next != end || value < 1) return false;
  jobs = value;
  return true;
}

bool ParseSeconds(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Comparing end with the text's end refuses trailing characters such as "90s", while "1.5e2"
  // passes as 150. strtod also reads "inf" and "nan", which isfinite turns away.
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0) return false;
  seconds = value;
  return true;
}

}  // namespace

std::string UsageLine() {
  return "Aufruf: zelvant-export [--config DATEI.cfg | --config-dir ORDNER] [-o ORDNER]"
         " [--renumber] [-j N] [--report DATEI.json] [--time-limit SEKUNDEN] ZEICHNUNG.dxf...";
}

std::string OptionsHelp() {
  return "Exportiert die Stückliste jeder Zeichnung in eine Excel-Datei, jede Zeichnung in\n"
         "einem eigenen cadhost ohne Fenster. Ordner werden nach *.dxf durchsucht.\n"
         "\n"
         "  --config DATEI.cfg     Einstellungen aus dieser Konfigurationsdatei\n"
         "  --config-dir ORDNER    Einstellungen aus den Dialogdaten in ORDNER\n"
         "                         (ohne beide: die Dialogdaten von cadhost)\n"
         "  -o ORDNER              die Excel-Dateien in ORDNER statt neben die Zeichnungen\n"
         "  --renumber             die neu nummerierte Zeichnung speichern (mit .bak)\n"
         "  -j N                   N Zeichnungen gleichzeitig (Standard: Anzahl der Kerne)\n"
         "  --report DATEI.json    Bericht je Zeichnung als JSON-Liste\n"
         "  --time-limit SEKUNDEN  Zeitlimit je Zeichnung (Standard: 120)\n"
         "  --help                 zeigt diese Hilfe\n"
         "  --version              zeigt die Version\n"
         "\n"
         "Ende mit 0, wenn alle Zeichnungen exportiert wurden, 1 bei einem Fehler,\n"
         "2 bei falschem Aufruf.\n";
}

std::string VersionText() { return std::string("zelvant-export ") + ZELVANT_VERSION; }

bool ParseBatchOptions(const std::vector<std::string>& args, int cores, BatchOptions& options,
                       std::string& error) {
  bool jobsGiven = false;
  bool onlyInputs = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty word count as inputs. After "--" every word does, so a drawing named
    // "-a.dxf" can still be given.
    if (onlyInputs || arg.empty() || arg[0] != '-' || arg == "-") {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyInputs = true;
      continue;
    }
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg == "--renumber") {
      options.renumber = true;
      continue;
    }
    // -jN in one word, as make takes it.
    if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
      // "-j8" leaves "8" here. A bare "-j" is too short for this branch and takes the next word as
      // its value further down.
      if (!ParseJobs(arg.substr(2), options.jobs)) {
        error = "-j braucht eine Zahl ab 1: " + arg.substr(2);
        return false;
      }
      jobsGiven = true;
      continue;
    }
    const bool takesValue = arg == "--config" || arg == "--config-dir" || arg == "-o" ||
                            arg == "-j" || arg == "--report" || arg == "--time-limit";
    if (!takesValue) {
      error = "unbekannte Option " + arg;
      return false;
    }
    // The next word is taken whatever it looks like: "-o --renumber" makes "--renumber" the
    // folder. Empty values are refused because the checks after the loop read an empty configFile
    // or configDir as not given.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = "Option " + arg + " braucht einen Wert";
      return false;
    }
    const std::string& value = args[++i];
    if (arg == "--config") {
      options.configFile = value;
    } else if (arg == "--config-dir") {
      options.configDir = value;
    } else if (arg == "-o") {
      options.outputFolder = value;
    } else if (arg == "--report") {
      options.reportFile = value;
    } else if (arg == "-j") {
      if (!ParseJobs(value, options.jobs)) {
        error = "-j braucht eine Zahl ab 1: " + value;
        return false;
      }
      // The last branch stands for --time-limit alone, so a new name in takesValue needs a branch
      // of its own before it.
      jobsGiven = true;
    } else if (!ParseSeconds(value, options.timeLimitSeconds)) {
      error = "--time-limit braucht eine Zahl von Sekunden über 0: " + value;
      return false;
    }
  }
  // Help and version need no drawing, so they leave before the remaining checks and before jobs
  // gets its default.
  if (options.help || options.version) return true;
  if (!options.configFile.empty() && !options.configDir.empty()) {
    error = "--config und --config-dir schließen einander aus";
    return false;
  }
  if (options.inputs.empty()) {
    error = "keine Zeichnung angegeben";
    return false;
  }
  // A core count of 0 or less still gives one job.
  if (!jobsGiven) options.jobs = cores > 0 ? cores : 1;
  return true;
}

}  // namespace batch
