// POSNUMMER: asks for an item number, a leader point and the balloon's point, and places a
// part reference there: a LINE leader from the balloon's circle to the part, and an INSERT
// of the balloon block POSNUMMER whose attribute POSNR shows the row's item number and whose
// link names the row, so that a renumbering of the BOM renumbers the balloon too. In the
// main window a click in the view gives a point as typing it does.

#include "part_reference_commands.h"

#include <cmath>
#include <optional>

#include "cad/acmbom.h"
#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/dbentities.h"
#include "cad/dbopened.h"
#include "zoom_commands.h"

namespace cadhost {
namespace {

constexpr const char* kBalloonBlock = "POSNUMMER";
constexpr double kBalloonRadius = 6;
constexpr double kNumberHeight = 5;

AcmBOMManager* BomManager() {
  return AcmBOMManager::cast(acrxServiceDictionary()->at("AcmBomManagerService"));
}

// Asks until a point is given, typed or clicked in the view; nothing when the user cancels
// or answers with Enter alone.
std::optional<AcGePoint3d> AskDrawingPoint(const char* prompt) {
  ScenePoint point;
  if (!AskPoint(prompt, point)) return std::nullopt;
  return AcGePoint3d{point.x, point.y, 0};
}

// The text's position that centres `text` of `height` on `centre`, for a text drawn from its
// lower left corner (about 0.7 of the height per character).
void CentreText(AcDbText& text, const std::string& value, const AcGePoint3d& centre, double height) {
  const double width = 0.7 * height * static_cast<double>(value.size());
  text.position[0] = centre.x - width / 2;
  text.position[1] = centre.y - height / 2;
  text.position[2] = centre.z;
  text.height = height;
}

// The balloon block of the drawing, made when it has none: a circle around the attribute
// definition POSNR at the origin.
AcDbObjectId BalloonBlock(AcDbDatabase& database) {
  AcDbOpened<AcDbBlockTable> table(database.blockTableId(), AcDb::kForWrite);
  if (table.status() != Acad::eOk) return {};
  AcDbObjectId id;
  if (table->getAt(kBalloonBlock, id) == Acad::eOk) return id;
  auto record = std::make_unique<AcDbBlockTableRecord>();
  record->setName(kBalloonBlock);
  if (table->add(id, std::move(record)) != Acad::eOk) return {};
  AcDbOpened<AcDbBlockTableRecord> block(id, AcDb::kForWrite);
  if (block.status() != Acad::eOk) return {};
  AcDbObjectId entity;
  block->appendAcDbEntity(entity, std::make_unique<AcDbCircle>(AcGePoint3d{}, kBalloonRadius));
  auto number = std::make_unique<AcDbAttributeDefinition>();
  number->setTag(AcmBOMManager::kPartReferenceTag);
  number->setPrompt("Position");
  CentreText(*number, "00", AcGePoint3d{}, kNumberHeight);
  block->appendAcDbEntity(entity, std::move(number));
  return id;
}

// The layer of the drawing's part references: that of the first one there is (so new
// balloons look like the others), else layer 0.
std::string PartReferenceLayer(AcDbObjectId balloonBlock) {
  AcDbOpened<AcDbBlockTableRecord> block(balloonBlock, AcDb::kForRead);
  AcDbObjectIdArray references;
  if (block.status() == Acad::eOk) block->getBlockReferenceIds(references);
  for (const AcDbObjectId id : references) {
    AcDbOpened<AcDbBlockReference> reference(id, AcDb::kForRead);
    if (reference.status() == Acad::eOk && reference->bomRowHandle() != 0) return reference->layer();
  }
  return "0";
}

// The leader from the balloon's circle towards the part; none when the part lies inside.
void AddLeader(AcDbBlockTableRecord& space, const AcGePoint3d& part, const AcGePoint3d& centre,
               const std::string& layer) {
  const double dx = part.x - centre.x, dy = part.y - centre.y;
  const double length = std::hypot(dx, dy);
  if (length <= kBalloonRadius) return;
  const AcGePoint3d start{centre.x + dx * kBalloonRadius / length,
                          centre.y + dy * kBalloonRadius / length, centre.z};
  auto leader = std::make_unique<AcDbLine>(start, part);
  leader->setLayer(layer);
  AcDbObjectId id;
  space.appendAcDbEntity(id, std::move(leader));
}

bool AddBalloon(AcDbDatabase& database, AcDbObjectId row, const std::string& itemNumber,
                const AcGePoint3d& part, const AcGePoint3d& centre) {
  const AcDbObjectId block = BalloonBlock(database);
  if (block.isNull()) return false;
  const std::string layer = PartReferenceLayer(block);
  AcDbOpened<AcDbBlockTableRecord> space(database.modelSpaceId(), AcDb::kForWrite);
  if (space.status() != Acad::eOk) return false;
  AddLeader(*space, part, centre, layer);
  auto reference = std::make_unique<AcDbBlockReference>();
  reference->setBlockTableRecord(block);
  reference->setLayer(layer);
  reference->position[0] = centre.x;
  reference->position[1] = centre.y;
  reference->position[2] = centre.z;
  reference->setBomRowHandle(row.handle());
  AcDbObjectId id;
  if (space->appendAcDbEntity(id, std::move(reference)) != Acad::eOk) return false;
  AcDbOpened<AcDbBlockReference> placed(id, AcDb::kForWrite);
  if (placed.status() != Acad::eOk) return false;
  auto number = std::make_unique<AcDbAttribute>();
  number->setTag(AcmBOMManager::kPartReferenceTag);
  number->setTextString(itemNumber);
  number->setLayer(layer);
  CentreText(*number, itemNumber, centre, kNumberHeight);
  AcDbObjectId attribute;
  return placed->appendAttribute(attribute, std::move(number)) == Acad::eOk;
}

void PlacePartReference() {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  AcmBOMManager* bom = BomManager();
  AcDbObjectId bomId;
  if (database == nullptr || bom == nullptr || bom->FindBom(bomId) != Acad::eOk) {
    acutPrintf("\nDie Zeichnung hat keine BOM.");
    return;
  }
  char item[256];
  if (acedGetString(1, "\nPositionsnummer: ", item, sizeof item) != RTNORM || item[0] == '\0') return;
  AcDbObjectId row;
  if (bom->FindRow(bomId, item, row) != Acad::eOk) {
    acutPrintf("\nKeine BOM-Zeile hat die Positionsnummer %s.", item);
    return;
  }
  const auto part = AskDrawingPoint("\nPunkt am Teil (Führungslinie): ");
  if (!part) return;
  const auto centre = AskDrawingPoint("\nMittelpunkt der Positionsnummer: ");
  if (!centre) return;
  if (!AddBalloon(*database, row, item, *part, *centre)) {
    acutPrintf("\nDie Positionsnummer %s kann nicht gesetzt werden.", item);
    return;
  }
  acutPrintf("\nPositionsnummer %s gesetzt.", item);
}

}  // namespace

std::vector<std::string> RowsWithoutPartReference() {
  std::vector<std::string> rows;
  AcmBOMManager* bom = BomManager();
  AcDbObjectId bomId;
  if (bom == nullptr || bom->FindBom(bomId) != Acad::eOk) return rows;
  for (auto it = bom->NewRowIterator(bomId); it && !it->done(); it->step()) {
    AcDbObjectIdArray references;
    if (bom->GetPartReferences(it->rowId(), references) != Acad::eOk || !references.empty()) continue;
    std::string item;
    int32_t quantity = 0;
    AcmStringMap data;
    if (bom->GetRowData(it->rowId(), item, quantity, data) != Acad::eOk) continue;
    rows.push_back(item.empty() ? "(ohne Nummer)" : item);
  }
  return rows;
}

void RegisterPartReferenceCommands() {
  acedRegCmds()->addHostCommand("BALLOON", "POSNUMMER", PlacePartReference);
}

}  // namespace cadhost
