/*
 * Changes layers of the current drawing, both for the -LAYER and CLAYER prompts and for the layer
 * dialog, which share ChangeLayer and SetCurrentLayer, so the same checks hold for both. Each of
 * these looks the layer up by name, refuses with a German message, or edits the database.
 * Switching a layer on or off and choosing a new current layer are also noted in one static log,
 * tied to the database's change count. TakeLayerSwitches hands that log to the view, which can
 * then apply the switches alone if nothing else changed in between.
 */
#include "layer_commands.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/db.h"
#include "cad/dblayer.h"
#include "cad/dbopened.h"
#include "cad/hostui.h"
#include "layer_dialog.h"
#include "os/text.h"
#include "zoom_commands.h"

namespace cadhost {
namespace {

// Switches since the view last drew the drawing: from count `from` to count `to` of one
// database, each switch a layer turned on or off.
struct SwitchLog {
  // Used only to compare addresses with the database asked about; the log does not own it.
  const AcDbDatabase* database = nullptr;
  uint64_t from = 0;
  uint64_t to = 0;
  std::vector<std::pair<std::string, bool>> switches;
};

// One log for the whole process, so it can describe only one database at a time; noting a switch
// in another one starts it afresh.
SwitchLog& Log() {
  static SwitchLog log;
  return log;
}

// Notes a change the view shows without a new scene: a layer switched on or off, or
// (without `name`) a new current layer, which changes nothing drawn.
void NoteSwitch(const AcDbDatabase& database, uint64_t before, const std::string& name = {},
                bool off = false) {
  SwitchLog& log = Log();
  // The log must stay an unbroken run of switches. If it covers counts 10 to 12 and the next
  // switch starts at 12, it is extended; if that starts at 15, something else changed the drawing,
  // and the log restarts at 15. A view that last showed count 10 then no longer matches it.
  if (log.database != &database || log.to != before) log = SwitchLog{&database, before, before, {}};
  log.to = database.changeCount();
  if (!name.empty()) log.switches.emplace_back(name, off);
}

std::string Trim(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  // Text of blanks alone has no first character to keep, so it ends here before the substr below
  // computes with npos.
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

AcDbDatabase* CurrentDatabase() {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (database == nullptr) acutPrintf("\nKeine Zeichnung offen.");
  return database;
}

// The names a -LAYER answer names: a list separated by commas, each a name or a pattern.
std::vector<std::string> NamedLayers(const AcDbDatabase& database, const std::string& answer) {
  std::vector<std::string> names;
  size_t start = 0;
  // With "A, B*" the first pass takes "A" and sets start to 2; the second finds no comma, takes
  // "B*" up to the end at 5 and sets start to 6, which ends the loop. Empty parts, as after a
  // trailing comma, are skipped.
  while (start <= answer.size()) {
    const size_t comma = std::min(answer.find(',', start), answer.size());
    const std::string part = Trim(answer.substr(start, comma - start));
    start = comma + 1;
    if (part.empty()) continue;
    const bool pattern = part.find_first_of("*?") != std::string::npos;
    bool found = false;
    for (const LayerState& layer : ReadLayers(database)) {
      // LayerFilterMatches would accept a plain name as part of a longer one, so a part without
      // wildcards is compared whole: "Wand" must not also change "Wandlinien".
      if (pattern ? LayerFilterMatches(part, layer.name) : os::EqualsNoCase(part, layer.name)) {
        // A layer that two parts match is listed twice, as Wand is for "W*,Wand". The repeat does
        // nothing, because ChangeLayer leaves a state alone that is already set.
        names.push_back(layer.name);
        found = true;
      }
    }
    if (!found) acutPrintf("\nKein Layer \"%s\" gefunden.", part.c_str());
  }
  return names;
}

// An empty answer counts as an answer and returns true; callers that need a name check for it
// themselves.
bool AskText(const char* prompt, std::string& text) {
  char answer[2048] = {};
  if (acedGetString(1, prompt, answer, sizeof answer) != RTNORM) return false;
  text = answer;
  return true;
}

void ListLayers(const AcDbDatabase& database) {
  acutPrintf("\nLayer                            Farbe  Ein  Gefroren  Gesperrt");
  for (const LayerState& layer : ReadLayers(database)) {
    acutPrintf("\n%-32s %5d  %-3s  %-8s  %s%s", layer.name.c_str(), layer.color,
               layer.off ? "aus" : "ein", layer.frozen ? "ja" : "nein",
               layer.locked ? "ja" : "nein",
               os::EqualsNoCase(layer.name, database.clayer()) ? "  (aktuell)" : "");
  }
}

// The colour of -LAYER Farbe: 1 to 255. Cancelled: nullopt with `cancelled`; a bad answer:
// nullopt, told.
std::optional<int> AskColor(bool& cancelled) {
  std::string text;
  cancelled = !AskText("\nFarbe (1 bis 255): ", text);
  if (cancelled) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Text must be checked for being empty, since strtol then also stops at the terminating zero.
  // "12a" fails on the rest, and a number too large for long is clamped by strtol and fails the
  // range.
  if (text.empty() || *end != '\0' || value < 1 || value > 255) {
    acutPrintf("\nDie Farbe muss eine Zahl von 1 bis 255 sein.");
    return std::nullopt;
  }
  return static_cast<int>(value);
}

// Compares with the keywords as spelled after the underscore in CommandLineLayer's list, capitals
// included, so both places must change together. Color is what remains, because RunLayerOption
// deals with "?" and "Set" before calling this.
LayerChange ChangeOfOption(const std::string& option) {
  if (option == "ON") return LayerChange::On;
  if (option == "OFF") return LayerChange::Off;
  if (option == "Freeze") return LayerChange::Freeze;
  if (option == "Thaw") return LayerChange::Thaw;
  if (option == "LOck") return LayerChange::Lock;
  if (option == "Unlock") return LayerChange::Unlock;
  return LayerChange::Color;
}

// One option of -LAYER with its questions; false when the user cancelled.
bool RunLayerOption(AcDbDatabase& database, const std::string& option) {
  if (option == "?") {
    ListLayers(database);
    return true;
  }
  int color = 0;
  if (option == "Color") {
    bool cancelled = false;
    const std::optional<int> chosen = AskColor(cancelled);
    // A bad colour has already been reported, so true brings back the option prompt; only a cancel
    // ends the command.
    if (!chosen) return !cancelled;
    color = *chosen;
  }
  const bool set = option == "Set";
  std::string answer;
  if (!AskText(set ? "\nName des Layers, der aktuell wird: " : "\nName(n) der Layer: ", answer)) {
    return false;
  }
  std::string error;
  if (set) {
    if (!SetCurrentLayer(database, Trim(answer), error)) acutPrintf("\n%s", error.c_str());
    return true;
  }
  // A refused layer is reported and the loop goes on, so one frozen or unknown name does not hold
  // up the others.
  for (const std::string& name : NamedLayers(database, answer)) {
    if (!ChangeLayer(database, name, ChangeOfOption(option), color, error)) {
      acutPrintf("\n%s", error.c_str());
    }
  }
  return true;
}

// -LAYER: options until Enter. Each option asks for the layers it changes.
void CommandLineLayer() {
  AcDbDatabase* database = CurrentDatabase();
  if (database == nullptr) return;
  for (;;) {
    // Needed before each prompt, since the keywords apply to the next input only. Words before "_"
    // are what the user types and those after it what the program receives, paired by position:
    // "Frieren" comes back as "Freeze". Both halves must keep the same order. The flags of 0 let
    // an empty Enter through, which gives a status other than RTNORM and ends the loop.
    acedInitGet(0,
                "? Setzen Ein Aus Frieren Tauen Sperren Entsperren Farbe _ ? Set ON OFF Freeze "
                "Thaw LOck Unlock Color");
    char option[64] = {};
    const int status =
        acedGetKword("\nOption [?/Setzen/Ein/Aus/Frieren/Tauen/Sperren/Entsperren/Farbe]: ", option,
                     sizeof option);
    if (status != RTNORM || !RunLayerOption(*database, option)) return;
  }
}

// CLAYER: the current layer, as the system variable is set by name.
void CurrentLayerVariable() {
  AcDbDatabase* database = CurrentDatabase();
  if (database == nullptr) return;
  const std::string prompt = "\nNeuer Wert für CLAYER <\"" + database->clayer() + "\">: ";
  std::string answer;
  if (!AskText(prompt.c_str(), answer)) return;
  const std::string name = Trim(answer);
  // Enter alone keeps the current layer shown in the prompt.
  if (name.empty()) return;
  std::string error;
  if (!SetCurrentLayer(*database, name, error)) acutPrintf("\n%s", error.c_str());
}

// LAYER: the layer dialog; its changes are made while it is open and shown at once.
void LayerDialogCommand() {
  AcDbDatabase* database = CurrentDatabase();
  if (database == nullptr) return;
  RunLayerDialog(*database, [] { RefreshCommandView(); });
}

}  // namespace

std::vector<LayerState> ReadLayers(const AcDbDatabase& database) {
  std::vector<LayerState> layers;
  for (const AcDbObjectId id : LayerIdsOf(database)) {
    AcDbOpened<AcDbLayerTableRecord> record(id, AcDb::kForRead);
    // A layer that cannot be opened for reading is left out, so the result can be shorter than the
    // table.
    if (record.status() != Acad::eOk) continue;
    layers.push_back(
        {record->name(), record->color(), record->isOff(), record->isFrozen(), record->isLocked()});
  }
  return layers;
}

// All refusals come before the record is touched, so false means the layer is unchanged. `error`
// is written only in that case.
bool ChangeLayer(AcDbDatabase& database, const std::string& name, LayerChange change, int color,
                 std::string& error) {
  const AcDbObjectId id = LayerIdOf(database, name);
  if (id.isNull()) {
    error = "Kein Layer \"" + name + "\" in der Zeichnung.";
    return false;
  }
  if (change == LayerChange::Freeze && os::EqualsNoCase(name, database.clayer())) {
    error = "Der aktuelle Layer \"" + name + "\" kann nicht gefroren werden.";
    return false;
  }
  if (change == LayerChange::Color && (color < 1 || color > 255)) {
    error = "Die Farbe muss eine Zahl von 1 bis 255 sein.";
    return false;
  }
  AcDbOpened<AcDbLayerTableRecord> record(id, AcDb::kForWrite);
  if (record.status() != Acad::eOk) {
    error = "Der Layer \"" + name + "\" kann nicht geändert werden.";
    return false;
  }
  // Taken directly before the setter, so that NoteSwitch, which reads the count again afterwards,
  // covers this one switch and nothing else.
  const uint64_t before = database.changeCount();
  switch (change) {
    case LayerChange::On:
    case LayerChange::Off: {
      const bool off = change == LayerChange::Off;
      // A layer already in the wanted state counts as success without a write, so neither the
      // drawing nor the log sees a change.
      if (record->isOff() == off) return true;
      record->setIsOff(off);
      NoteSwitch(database, before, record->name(), off);
      return true;
    }
    // Freezing, locking and colours are not put in the log. When they raise the change count, the
    // log no longer reaches the current count and TakeLayerSwitches answers false.
    case LayerChange::Freeze:
    case LayerChange::Thaw:
      if (record->isFrozen() != (change == LayerChange::Freeze))
        record->setIsFrozen(change == LayerChange::Freeze);
      return true;
    case LayerChange::Lock:
    case LayerChange::Unlock:
      if (record->isLocked() != (change == LayerChange::Lock))
        record->setIsLocked(change == LayerChange::Lock);
      return true;
    case LayerChange::Color:
      if (record->color() != color) record->setColor(color);
      return true;
  }
  return true;
}

bool SetCurrentLayer(AcDbDatabase& database, const std::string& name, std::string& error) {
  const AcDbObjectId id = LayerIdOf(database, name);
  if (id.isNull()) {
    error = "Kein Layer \"" + name + "\" in der Zeichnung.";
    return false;
  }
  AcDbOpened<AcDbLayerTableRecord> record(id, AcDb::kForRead);
  if (record.status() != Acad::eOk) {
    error = "Der Layer \"" + name + "\" kann nicht gelesen werden.";
    return false;
  }
  // The counterpart of ChangeLayer's refusal to freeze the current layer: together they keep these
  // functions from making a layer both current and frozen.
  if (record->isFrozen()) {
    error = "Der gefrorene Layer \"" + record->name() + "\" kann nicht aktuell werden.";
    return false;
  }
  const uint64_t before = database.changeCount();
  // Passes the name as the table spells it, not as the user typed it.
  database.setClayer(record->name());
  // An unchanged count means that nothing needs noting, for example if the layer was already
  // current and the database ignores the call.
  if (database.changeCount() != before) NoteSwitch(database, before);
  return true;
}

// The log must start exactly at `shown` and end at the present count. With shown 10 and a log of
// 10 to 12, a present count of 12 succeeds, while 13 means another change followed. The log is
// emptied either way, so after false the caller cannot ask again and `switches` is left as it was.
// Entries stand in the order they were made; for a layer listed twice the later one holds.
bool TakeLayerSwitches(const AcDbDatabase& database, uint64_t shown,
                       std::vector<std::pair<std::string, bool>>& switches) {
  SwitchLog& log = Log();
  const bool only =
      log.database == &database && log.from == shown && log.to == database.changeCount();
  if (only) switches = log.switches;
  log = SwitchLog{};
  return only;
}

// With wildcards the pattern must cover the whole name; without them "wand" also finds
// "Trennwand". An empty pattern matches every name.
bool LayerFilterMatches(const std::string& pattern, const std::string& name) {
  if (pattern.find_first_of("*?") != std::string::npos) return os::MatchesWildcards(pattern, name);
  return os::FoldCase(name).find(os::FoldCase(pattern)) != std::string::npos;
}

void RegisterLayerCommands() {
  AcEdCommandStack* stack = acedRegCmds();
  stack->addHostCommand("LAYER", "LAYER", LayerDialogCommand);
  stack->addHostCommand("-LAYER", "-LAYER", CommandLineLayer);
  stack->addHostCommand("CLAYER", "CLAYER", CurrentLayerVariable);
}

}  // namespace cadhost
