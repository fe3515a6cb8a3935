/*
 * Checks the run-time class system: the registry's entries are looked up by name and cast to their
 * class, class descriptions are compared with their DXF names and parents, and objects are tested
 * against their base classes. The last test covers a dictionary that owns its entries.
 */
#include <gtest/gtest.h>

#include <set>

#include "cad/commands.h"
#include "cad/db.h"
#include "cad/linker.h"

namespace {

TEST(SystemRegistry, HoldsTheHostsEntriesOfTheirClasses) {
  AcRxDictionary* registry = acrxSysRegistry();
  EXPECT_TRUE(AcRxDynamicLinker::cast(registry->at("DynamicLinker")));
  EXPECT_TRUE(AcEdCommandStack::cast(registry->at("ACAD_REGISTERED_COMMANDS")));
  EXPECT_TRUE(AcRxDictionary::cast(registry->at("ClassDictionary")));
  EXPECT_TRUE(AcRxDictionary::cast(registry->at("ServiceDictionary")));
  // The entry exists, as the check above shows, so null here comes from the class not matching.
  EXPECT_EQ(AcRxDynamicLinker::cast(registry->at("ClassDictionary")), nullptr);
}

TEST(SystemRegistry, ClassDictionaryNamesClassesWithTheirDxfNames) {
  struct Case {
    const char* name;
    const char* dxf;
    const char* parent;
  } cases[] = {
      {"AcDbBlockReference", "INSERT", "AcDbEntity"},
      {"AcDbMInsertBlock", "INSERT", "AcDbBlockReference"},
      {"AcDbAttribute", "ATTRIB", "AcDbText"},
      {"AcDbAttributeDefinition", "ATTDEF", "AcDbText"},
      {"AcDbText", "TEXT", "AcDbEntity"},
      {"AcDbEntity", "", "AcDbObject"},
  };
  for (const Case& c : cases) {
    auto* cls = AcRxClass::cast(acrxClassDictionary()->at(c.name));
    ASSERT_NE(cls, nullptr) << c.name;
    EXPECT_STREQ(cls->dxfName(), c.dxf);
    EXPECT_STREQ(cls->myParent()->name(), c.parent);
    EXPECT_TRUE(cls->isDerivedFrom(AcRxObject::desc()));
  }
  // The entity classes, each once, as a filter built from the dictionary would find them.
  std::set<std::string> entities;
  for (auto it = acrxClassDictionary()->newIterator(); !it->done(); it->next()) {
    // The cast gives null for an entry that is not a class description, and the test below skips
    // it.
    auto* cls = AcRxClass::cast(it->object());
    if (cls && cls->isDerivedFrom(AcDbEntity::desc())) entities.insert(cls->name());
  }
  EXPECT_TRUE(entities.count("AcDbMInsertBlock"));
  EXPECT_FALSE(entities.count("AcDbBlockTableRecord"));
}

TEST(SystemRegistry, ObjectsKnowTheirKind) {
  AcDbMInsertBlock minsert;
  EXPECT_TRUE(minsert.isKindOf(AcDbBlockReference::desc()));
  EXPECT_TRUE(minsert.isKindOf(AcDbEntity::desc()));
  EXPECT_FALSE(minsert.isKindOf(AcDbText::desc()));
  EXPECT_EQ(AcDbText::cast(&minsert), nullptr);
  EXPECT_EQ(AcDbBlockReference::cast(&minsert), &minsert);
  // create() returns a new object through the base class pointer, and the unique_ptr deletes it.
  auto created = std::unique_ptr<AcRxObject>(AcDbAttribute::desc()->create());
  EXPECT_TRUE(created->isKindOf(AcDbText::desc()));
  EXPECT_EQ(std::string(acadErrorStatusText(Acad::eNotThatKindOfClass)), "eNotThatKindOfClass");
  // 999 stands for a value without a name of its own; the text then carries the number.
  EXPECT_EQ(std::string(acadErrorStatusText(static_cast<Acad::ErrorStatus>(999))),
            "Unknown error status 999");
}

// An owning dictionary deletes an entry when it is replaced or removed. Both calls therefore
// return null instead of the old entry, which would be a pointer to a deleted object.
TEST(SystemRegistry, OwningDictionaryDeletesReplacedEntries) {
  AcRxDictionary owning(true);
  owning.atPut("a", new AcRxDictionary());
  EXPECT_EQ(owning.atPut("a", new AcRxDictionary()), nullptr);
  EXPECT_EQ(owning.remove("a"), nullptr);
  EXPECT_EQ(owning.numEntries(), 0u);
}

}  // namespace
