#pragma once
// Builds drawings in memory for tests: block definitions with attribute definitions, and
// insertions with attributes.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cad/db.h"

class DrawingBuilder {
 public:
  DrawingBuilder() : owned_(std::make_unique<AcDbDatabase>()), db_(owned_.get()) {}
  // Builds into a database that someone else owns (a drawing read from DXF, to be saved).
  explicit DrawingBuilder(AcDbDatabase* db) : db_(db) {}

  AcDbDatabase* db() const { return db_; }
  std::unique_ptr<AcDbDatabase> Release() { return std::move(owned_); }

  // A block definition with one attribute definition per tag.
  AcDbObjectId AddBlock(const std::string& name, const std::vector<std::string>& tags,
                        bool anonymous = false) {
    AcDbBlockTable* table = nullptr;
    db_->getSymbolTable(table, AcDb::kForWrite);
    auto record = std::make_unique<AcDbBlockTableRecord>();
    record->setName(name);
    record->setAnonymous(anonymous);
    AcDbObjectId id;
    table->add(id, std::move(record));
    table->close();
    AcDbBlockTableRecord* block = nullptr;
    acdbOpenObject(block, id, AcDb::kForWrite);
    for (const std::string& tag : tags) {
      auto definition = std::make_unique<AcDbAttributeDefinition>();
      definition->setTag(tag);
      AcDbObjectId definitionId;
      block->appendAcDbEntity(definitionId, std::move(definition));
    }
    block->close();
    return id;
  }

  // Inserts `block` into `owner` (model space when null) with the given attributes.
  AcDbObjectId Insert(AcDbObjectId block,
                      const std::vector<std::pair<std::string, std::string>>& attributes,
                      AcDbObjectId owner = AcDbObjectId::kNull) {
    if (owner.isNull()) owner = db_->modelSpaceId();
    AcDbBlockTableRecord* space = nullptr;
    acdbOpenObject(space, owner, AcDb::kForWrite);
    auto reference = std::make_unique<AcDbBlockReference>();
    reference->setBlockTableRecord(block);
    AcDbObjectId id;
    space->appendAcDbEntity(id, std::move(reference));
    space->close();
    AcDbBlockReference* opened = nullptr;
    acdbOpenObject(opened, id, AcDb::kForWrite);
    for (const auto& [tag, text] : attributes) {
      auto attribute = std::make_unique<AcDbAttribute>();
      attribute->setTag(tag);
      attribute->setTextString(text);
      AcDbObjectId attributeId;
      opened->appendAttribute(attributeId, std::move(attribute));
    }
    opened->close();
    return id;
  }

  // A text in model space.
  AcDbObjectId AddText(const std::string& text) {
    AcDbBlockTableRecord* space = nullptr;
    acdbOpenObject(space, db_->modelSpaceId(), AcDb::kForWrite);
    auto entity = std::make_unique<AcDbText>();
    entity->setTextString(text);
    AcDbObjectId id;
    space->appendAcDbEntity(id, std::move(entity));
    space->close();
    return id;
  }

 private:
  std::unique_ptr<AcDbDatabase> owned_;
  AcDbDatabase* db_;
};
