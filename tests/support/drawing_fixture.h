#pragma once
// A small drawing built in memory: a block TITLE with one attribute definition, inserted
// in model space with two attributes, and a text.

#include <memory>

#include "cad/db.h"

struct SmallDrawing {
  std::unique_ptr<AcDbDatabase> db = std::make_unique<AcDbDatabase>();
  AcDbObjectId block, insert, text, attribute1, attribute2;

  SmallDrawing() {
    AcDbBlockTable* table = nullptr;
    db->getSymbolTable(table, AcDb::kForWrite);
    auto record = std::make_unique<AcDbBlockTableRecord>();
    record->setName("TITLE");
    table->add(block, std::move(record));
    table->close();

    AcDbBlockTableRecord* title = nullptr;
    acdbOpenObject(title, block, AcDb::kForWrite);
    auto definition = std::make_unique<AcDbAttributeDefinition>();
    definition->setTag("ZNR");
    AcDbObjectId definitionId;
    title->appendAcDbEntity(definitionId, std::move(definition));
    title->close();

    AcDbBlockTableRecord* model = nullptr;
    acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite);
    auto reference = std::make_unique<AcDbBlockReference>();
    reference->setBlockTableRecord(block);
    model->appendAcDbEntity(insert, std::move(reference));
    auto note = std::make_unique<AcDbText>();
    note->setTextString("Hinweis");
    model->appendAcDbEntity(text, std::move(note));
    model->close();

    AcDbBlockReference* opened = nullptr;
    acdbOpenObject(opened, insert, AcDb::kForWrite);
    for (auto [tag, value, id] : {std::tuple{"ZNR", "4711", &attribute1},
                                  std::tuple{"AUTOR", "Kim", &attribute2}}) {
      auto attribute = std::make_unique<AcDbAttribute>();
      attribute->setTag(tag);
      attribute->setTextString(value);
      opened->appendAttribute(*id, std::move(attribute));
    }
    opened->close();
  }
};
