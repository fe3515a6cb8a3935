#pragma once
// A small drawing built in memory: a block TITLE with one attribute definition, inserted
// in model space with two attributes, and a text.

#include <memory>

#include "cad/db.h"
#include "drawing_builder.h"

struct SmallDrawing {
  std::unique_ptr<AcDbDatabase> db;
  AcDbObjectId block, insert, text, attribute1, attribute2;

  SmallDrawing() {
    DrawingBuilder builder;
    block = builder.AddBlock("TITLE", {"ZNR"});
    insert = builder.Insert(block, {{"ZNR", "4711"}, {"AUTOR", "Kim"}});
    text = builder.AddText("Hinweis");
    AcDbBlockReference* reference = nullptr;
    acdbOpenObject(reference, insert, AcDb::kForRead);
    attribute1 = reference->attributeIds().at(0);
    attribute2 = reference->attributeIds().at(1);
    reference->close();
    db = builder.Release();
  }
};
