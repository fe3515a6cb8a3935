// OPEN, RECOVER, SAVE, SAVEAS and BOM. Each open drawing keeps the DXF file it was read from, so
// that saving writes back everything the database does not model.

#include "drawing_commands.h"

#include <map>
#include <memory>

#include "cad/acmbom.h"
#include "cad/acmstd.h"
#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/documents.h"
#include "cad/dxf/drawing.h"
#include "part_reference_commands.h"

namespace cadhost {
namespace {

// The file behind each open drawing, by its block table's id (ids are never reused, so
// a database made later at the same address is not taken for an old one).
std::map<uint32_t, std::unique_ptr<dxf::Drawing>>& Sources() {
  static std::map<uint32_t, std::unique_ptr<dxf::Drawing>> sources;
  return sources;
}

// Drawings that stand in for one that could not be read, with that one's path.
std::map<uint32_t, std::string>& StandIns() {
  static std::map<uint32_t, std::string> standIns;
  return standIns;
}

const dxf::Drawing* SourceOf(const AcDbDatabase* database) {
  if (database == nullptr) return nullptr;
  const auto found = Sources().find(database->blockTableId().asOldId());
  if (found == Sources().end() || found->second->database() != database) return nullptr;
  return found->second.get();
}

// The database's change count when it was opened or last saved, by the same key.
std::map<uint32_t, uint64_t>& SavedChangeCounts() {
  static std::map<uint32_t, uint64_t> counts;
  return counts;
}

void NoteSaved(const AcDbDatabase& database) {
  SavedChangeCounts()[database.blockTableId().asOldId()] = database.changeCount();
}

std::function<void(const std::string&)>& FileListener() {
  static std::function<void(const std::string&)> listener;
  return listener;
}

void NoteFile(const std::string& path) {
  if (FileListener()) FileListener()(path);
}

bool AskPath(const char* prompt, std::string& path) {
  char answer[4096];
  if (acedGetString(1, prompt, answer, sizeof answer) != RTNORM) return false;
  path = answer;
  return !path.empty();
}

// Writes the current drawing to `path`; with `keepBackup` the old file becomes NAME.bak.
bool SaveCurrent(const std::string& path, bool keepBackup) {
  AcApDocument* document = acDocManagerPtr()->curDocument();
  const dxf::Drawing* source = document ? SourceOf(document->database()) : nullptr;
  std::string error;
  const auto standIn =
      source ? StandIns().find(document->database()->blockTableId().asOldId()) : StandIns().end();
  if (source == nullptr) {
    error = "keine Zeichnung offen";
  } else if (standIn != StandIns().end()) {
    acutPrintf("\nZeichnung %s wird nicht gespeichert: die Zeichnung %s konnte nicht gelesen "
               "werden, offen ist nur eine leere Zeichnung an ihrer Stelle.",
               path.c_str(), standIn->second.c_str());
    return false;
  } else {
    // A drawing read from a form the writer does not write (binary, before R2000, repaired)
    // is saved as ASCII DXF: said before the file is written.
    const std::string format = source->savedFormat();
    if (!format.empty()) acutPrintf("\nZeichnung wird als DXF %s gespeichert.", format.c_str());
    if (dxf::SaveDrawing(*source, path, keepBackup, error)) {
      document->setFileName(path);
      document->database()->setFilename(path);
      NoteSaved(*document->database());
      acutPrintf("\nZeichnung %s gespeichert.", path.c_str());
      NoteFile(path);
      return true;
    }
  }
  acutPrintf("\nZeichnung %s kann nicht gespeichert werden: %s", path.c_str(), error.c_str());
  return false;
}

void Open() {
  std::string path;
  if (AskPath("\nZeichnung öffnen: ", path)) OpenDrawingFile(path);
}

// Opens a drawing in recover mode: what a damaged file holds up to its damage is kept.
void Recover() {
  std::string path;
  if (AskPath("\nZeichnung wiederherstellen: ", path)) OpenDrawingFile(path, true);
}

void Save() {
  AcApDocument* document = acDocManagerPtr()->curDocument();
  if (document == nullptr) {
    acutPrintf("\nKeine Zeichnung offen.");
    return;
  }
  SaveCurrent(document->fileName(), true);
}

void SaveAs() {
  std::string path;
  if (AskPath("\nSpeichern unter: ", path)) SaveCurrent(path, false);
}

// Prints each BOM row: item number, quantity, then its key=value pairs.
void ListBom() {
  auto* bom = AcmBOMManager::cast(acrxServiceDictionary()->at("AcmBomManagerService"));
  AcDbObjectId bomId;
  if (bom == nullptr || bom->FindBom(bomId) != Acad::eOk) {
    acutPrintf("\nDie Zeichnung hat keine BOM.");
    return;
  }
  std::string name;
  AcmStringMap keys;
  if (bom->GetBomData(bomId, name, keys) != Acad::eOk) {
    acutPrintf("\nDie BOM hat keine Tabelle.");
    return;
  }
  const std::unique_ptr<AcmBomRowIterator> rows = bom->NewRowIterator(bomId, 0, 0);
  int count = 0;
  for (; rows && !rows->done(); rows->step()) {
    std::string item;
    int32_t quantity = 0;
    AcmStringMap data;
    if (bom->GetRowData(rows->rowId(), item, quantity, data) != Acad::eOk) continue;
    std::string line = item + " " + std::to_string(quantity);
    for (const auto& [key, value] : data) line += " " + key + "=" + value;
    acutPrintf("\n%s", line.c_str());
    ++count;
  }
  acutPrintf("\n%d BOM-Zeilen.", count);
  // The check designers run before a release: rows that no balloon in the drawing shows.
  const std::vector<std::string> unshown = RowsWithoutPartReference();
  if (unshown.empty()) {
    acutPrintf("\nJede BOM-Zeile hat eine Positionsnummer in der Zeichnung.");
    return;
  }
  std::string list;
  for (const std::string& item : unshown) list += (list.empty() ? "" : ", ") + item;
  acutPrintf("\nOhne Positionsnummer in der Zeichnung: %s", list.c_str());
}

}  // namespace

namespace {

// Makes the read drawing the current document's, or a new document's.
void Adopt(std::unique_ptr<dxf::Drawing> drawing, const std::string& path, bool newDocument) {
  AcApDocManager* documents = acDocManagerPtr();
  AcApDocument* document = newDocument ? nullptr : documents->curDocument();
  AcDbDatabase* old = document ? document->database() : nullptr;
  if (old != nullptr) {
    Sources().erase(old->blockTableId().asOldId());
    StandIns().erase(old->blockTableId().asOldId());
    SavedChangeCounts().erase(old->blockTableId().asOldId());
  }
  std::unique_ptr<AcDbDatabase> database = drawing->releaseDatabase();
  const uint32_t key = database->blockTableId().asOldId();
  if (document == nullptr) {
    documents->addDocument(std::move(database), path);
  } else {
    document->replaceDatabase(std::move(database));
    document->setFileName(path);
    documents->setCurDocument(document);
  }
  Sources()[key] = std::move(drawing);
  NoteSaved(*Sources()[key]->database());
}

}  // namespace

const dxf::Drawing* DrawingSourceOf(const AcDbDatabase* database) { return SourceOf(database); }

bool HasUnsavedChanges(const AcDbDatabase* database) {
  if (database == nullptr) return false;
  const auto found = SavedChangeCounts().find(database->blockTableId().asOldId());
  return found == SavedChangeCounts().end() || found->second != database->changeCount();
}

void MarkUnchanged(const AcDbDatabase* database) {
  if (database != nullptr) NoteSaved(*database);
}

void SetDrawingFileListener(std::function<void(const std::string& path)> listener) {
  FileListener() = std::move(listener);
}

bool OpenDrawingFile(const std::string& path, bool recover) {
  dxf::ReadResult read = dxf::ReadDrawingFile(path, recover ? dxf::ReadMode::Recover : dxf::ReadMode::Open);
  if (!read.drawing) {
    acutPrintf("\nZeichnung %s kann nicht gelesen werden: Zeile %d: %s", path.c_str(), read.line,
               read.reason.c_str());
    return false;
  }
  const std::vector<std::string> repairs = read.drawing->repairs();
  const size_t count = read.drawing->repairCount();
  Adopt(std::move(read.drawing), path, false);
  if (!repairs.empty()) {
    acutPrintf("\nZeichnung %s ist beschädigt; %zu Fehler repariert:", path.c_str(), count);
    for (const std::string& repair : repairs) acutPrintf("\n  %s", repair.c_str());
  } else if (recover) {
    acutPrintf("\nZeichnung %s geprüft: keine Fehler gefunden.", path.c_str());
  }
  acutPrintf("\nZeichnung %s geöffnet.", path.c_str());
  NoteFile(path);
  return true;
}

void OpenNewDrawing(const std::string& path) {
  dxf::ReadResult read = dxf::ReadDrawing(dxf::NewDrawingText(), path);
  if (read.drawing) Adopt(std::move(read.drawing), path, true);
}

void MarkStandIn(const std::string& unreadPath) {
  AcApDocument* document = acDocManagerPtr()->curDocument();
  if (document == nullptr) return;
  StandIns()[document->database()->blockTableId().asOldId()] = unreadPath;
}

void RegisterDrawingCommands() {
  RegisterDrawingServices();
  AcEdCommandStack* stack = acedRegCmds();
  stack->addHostCommand("OPEN", "OPEN", Open);
  stack->addHostCommand("RECOVER", "WIEDERHERST", Recover);
  stack->addHostCommand("SAVE", "SAVE", Save);
  stack->addHostCommand("SAVEAS", "SAVEAS", SaveAs);
  stack->addHostCommand("BOM", "BOM", ListBom);
  RegisterPartReferenceCommands();
}

}  // namespace cadhost
