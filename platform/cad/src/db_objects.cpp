// The object classes of the drawing database.
#include <algorithm>
#include <cstring>

#include "cad/db.h"
#include "cad/dblayer.h"
#include "os/text.h"

namespace {

template <typename T>
AcRxObject* Make() {
  return new T();  // a factory hands a new object to its caller, who owns it
}

// Each call makes a new string with acutNewString, so the caller has to free it, and a later
// change of the object's text does not reach it.
char* CopyText(const std::string& text) { return acutNewString(text.c_str()); }

}  // namespace

const AcDbObjectId AcDbObjectId::kNull{};

CAD_RX_DEFINE(AcDbObject, AcRxObject, "", nullptr)
CAD_RX_DEFINE(AcDbEntity, AcDbObject, "", nullptr)
CAD_RX_DEFINE(AcDbText, AcDbEntity, "TEXT", Make<AcDbText>)
CAD_RX_DEFINE(AcDbAttributeDefinition, AcDbText, "ATTDEF", Make<AcDbAttributeDefinition>)
CAD_RX_DEFINE(AcDbAttribute, AcDbText, "ATTRIB", Make<AcDbAttribute>)
CAD_RX_DEFINE(AcDbBlockReference, AcDbEntity, "INSERT", Make<AcDbBlockReference>)
CAD_RX_DEFINE(AcDbMInsertBlock, AcDbBlockReference, "INSERT", Make<AcDbMInsertBlock>)
CAD_RX_DEFINE(AcDbSymbolTableRecord, AcDbObject, "", nullptr)
CAD_RX_DEFINE(AcDbBlockTableRecord, AcDbSymbolTableRecord, "BLOCK_RECORD",
              Make<AcDbBlockTableRecord>)
CAD_RX_DEFINE(AcDbSymbolTable, AcDbObject, "", nullptr)
CAD_RX_DEFINE(AcDbBlockTable, AcDbSymbolTable, "TABLE", Make<AcDbBlockTable>)
CAD_RX_DEFINE(AcDbDatabase, AcRxObject, "", nullptr)

namespace cadhost {

// Classes go in under their class name, not their DXF name: AcDbBlockReference and
// AcDbMInsertBlock share "INSERT" and could not be told apart by it.
void RegisterHostClasses(AcRxDictionary& classes) {
  for (AcRxClass* cls :
       {AcDbObject::desc(), AcDbEntity::desc(), AcDbText::desc(), AcDbAttributeDefinition::desc(),
        AcDbAttribute::desc(), AcDbBlockReference::desc(), AcDbMInsertBlock::desc(),
        AcDbSymbolTableRecord::desc(), AcDbBlockTableRecord::desc(), AcDbSymbolTable::desc(),
        AcDbBlockTable::desc(), AcDbDatabase::desc(), AcDbLayerTableRecord::desc()}) {
    classes.atPut(cls->name(), cls);
  }
}

}  // namespace cadhost

AcDbObject::AcDbObject() = default;
AcDbObject::~AcDbObject() = default;

// The database and the open state are left out of the copy, so it does not pass for an open object
// of the source's database. The owner id does come along; an undo step reads it from its kept copy
// when that copy takes the object's place.
AcDbObject::AcDbObject(const AcDbObject& other)
    : AcRxObject(other), owner_(other.owner_), erased_(other.erased_), modified_(other.modified_) {}

// Setters call this before they touch a field. The order matters because the undo capture clones
// the object as it stands: after the change it would keep the new content. An object outside a
// database needs no opening and is only marked as modified.
Acad::ErrorStatus AcDbObject::checkWrite() {
  if (database_ != nullptr && !writer_) return Acad::eNotOpenForWrite;
  if (database_ != nullptr && database_->isRecordingUndo()) database_->captureForUndo(*this);
  modified_ = true;
  if (database_ != nullptr) database_->noteChange();
  return Acad::eOk;
}

// Only the flag changes: the object stays in the database and its id in the owner's list, which is
// why loops over such lists test for erased ids. Passing false brings the object back.
Acad::ErrorStatus AcDbObject::erase(bool erasing) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  erased_ = erasing;
  return Acad::eOk;
}

// One close ends one opening, the writer's first. With two readers, two calls succeed and a third
// returns eInvalidOpenState before noteClosed, so the database hears only of closes that matched
// an opening.
Acad::ErrorStatus AcDbObject::close() {
  if (writer_) {
    writer_ = false;
  } else if (readers_ > 0) {
    --readers_;
  } else {
    return Acad::eInvalidOpenState;
  }
  if (database_ != nullptr) database_->noteClosed();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLayer(const std::string& layer) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  layer_ = layer;
  return Acad::eOk;
}

char* AcDbText::textString() const { return CopyText(text_); }

Acad::ErrorStatus AcDbText::setTextString(const std::string& text) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  text_ = text;
  return Acad::eOk;
}

char* AcDbAttributeDefinition::tag() const { return CopyText(tag_); }

Acad::ErrorStatus AcDbAttributeDefinition::setTag(const std::string& tag) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  tag_ = tag;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAttributeDefinition::setPrompt(const std::string& prompt) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  prompt_ = prompt;
  return Acad::eOk;
}

char* AcDbAttribute::tag() const { return CopyText(tag_); }

Acad::ErrorStatus AcDbAttribute::setTag(const std::string& tag) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  tag_ = tag;
  if (database() != nullptr) database()->forgetReferences();  // the part references' index
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId block) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  block_ = block;
  // The index behind referencesOf depends on which block a reference names, so it is dropped here;
  // getBlockReferenceIds would otherwise still answer from the old block.
  if (database() != nullptr) database()->forgetReferences();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setBomRowHandle(uint64_t row) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  bomRow_ = row;
  // A row other than 0 makes this a part reference for the index, so setting or clearing it
  // outdates what the index holds.
  if (database() != nullptr) database()->forgetReferences();
  return Acad::eOk;
}

std::unique_ptr<AcDbObjectIterator> AcDbBlockReference::attributeIterator() const {
  return std::make_unique<AcDbObjectIterator>(attributes_);
}

// The attribute is taken by value, so a refused call destroys it; id is then left as it was. The
// reference must already be in a database, because the attribute's id comes from there.
Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id,
                                                      std::unique_ptr<AcDbAttribute> attribute) {
  if (!attribute) return Acad::eNullObjectPointer;
  if (database() == nullptr) return Acad::eNotInDatabase;
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  // The two links are made together: addObject records this reference as the owner, and the list
  // below names the attribute. Iteration goes by the list, so an attribute missing from it would
  // not be found.
  id = database()->addObject(std::move(attribute), objectId());
  attributes_.push_back(id);
  if (bomRow_ != 0) database()->forgetReferences();  // the index lists a part reference's attributes
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(char*& name) const {
  name = CopyText(name_);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const std::string& name) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  name_ = name;
  return Acad::eOk;
}

// Looks through the entities until the first attribute definition. An entity that can't be opened
// is passed over, and a block outside a database answers false, as its entities can't be reached.
bool AcDbBlockTableRecord::hasAttributeDefinitions() const {
  AcDbDatabase* db = database();
  if (db == nullptr) return false;
  for (const AcDbObjectId id : entities_) {
    AcDbObject* object = nullptr;
    if (db->openObject(object, id, AcDb::kForRead, false) != Acad::eOk) continue;
    const bool isDefinition = object->isKindOf(AcDbAttributeDefinition::desc());
    // The answer is taken before the close and returned after it, so no path leaves the entity
    // open for reading.
    object->close();
    if (isDefinition) return true;
  }
  return false;
}

// A leading star is enough even when the flag is not set: "*U12" is anonymous, and so are layout
// blocks such as "*Model_Space". The empty test guards the look at the first character.
bool AcDbBlockTableRecord::isAnonymous() const {
  return anonymous_ || (!name().empty() && name()[0] == '*');
}

bool AcDbBlockTableRecord::isLayout() const {
  const std::string folded = os::FoldCase(name());
  // rfind from position 0 can match only at the start, so this is a prefix test: "*Paper_Space0"
  // counts as a layout, "My*Paper_Space" does not.
  return folded.rfind("*model_space", 0) == 0 || folded.rfind("*paper_space", 0) == 0;
}

// Both flags are ignored. Ids are appended to what the array already holds, so a caller that wants
// only this block's references passes an empty one.
Acad::ErrorStatus AcDbBlockTableRecord::getBlockReferenceIds(AcDbObjectIdArray& ids, bool,
                                                             bool) const {
  AcDbDatabase* db = database();
  if (db == nullptr) return Acad::eNotInDatabase;
  for (const AcDbObjectId id : db->referencesOf(objectId())) {
    if (!id.isErased()) ids.append(id);
  }
  return Acad::eOk;
}

// Works as appendAttribute does: ownership passes in even when the call is refused, and the new
// entity gets this block as owner before the block lists it.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id,
                                                         std::unique_ptr<AcDbEntity> entity) {
  if (!entity) return Acad::eNullObjectPointer;
  if (database() == nullptr) return Acad::eNotInDatabase;
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  id = database()->addObject(std::move(entity), objectId());
  entities_.push_back(id);
  return Acad::eOk;
}

std::unique_ptr<AcDbObjectIterator> AcDbBlockTableRecord::newIterator() const {
  return std::make_unique<AcDbObjectIterator>(entities_);
}

// Names are kept in the records, not in the table, so each record is opened in turn until one
// matches without regard to case. Records that won't open are skipped, and id is written only on a
// match.
Acad::ErrorStatus AcDbSymbolTable::getAt(const std::string& name, AcDbObjectId& id) const {
  AcDbDatabase* db = database();
  if (db == nullptr) return Acad::eNotInDatabase;
  for (const AcDbObjectId recordId : records_) {
    AcDbObject* object = nullptr;
    if (db->openObject(object, recordId, AcDb::kForRead, false) != Acad::eOk) continue;
    const auto* record = AcDbSymbolTableRecord::cast(object);
    const bool match = record != nullptr && os::EqualsNoCase(record->name(), name);
    object->close();
    if (match) {
      id = recordId;
      return Acad::eOk;
    }
  }
  return Acad::eKeyNotFound;
}

bool AcDbSymbolTable::has(const std::string& name) const {
  AcDbObjectId id;
  return getAt(name, id) == Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTable::add(AcDbObjectId& id,
                                      std::unique_ptr<AcDbBlockTableRecord> record) {
  if (!record) return Acad::eNullObjectPointer;
  if (database() == nullptr) return Acad::eNotInDatabase;
  // Asked separately from checkWrite, which would also mark the table and capture it for undo
  // before the name has been tested.
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (record->name().empty()) return Acad::eInvalidInput;
  // With "Door" in the table, "DOOR" is a duplicate too, since has compares through getAt.
  if (has(record->name())) return Acad::eDuplicateKey;
  checkWrite();
  id = database()->addObject(std::move(record), objectId());
  records_.push_back(id);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTable::newIterator(std::unique_ptr<AcDbBlockTableIterator>& iterator,
                                              bool atBeginning, bool skipDeleted) const {
  iterator = std::make_unique<AcDbBlockTableIterator>(records_, atBeginning, skipDeleted);
  return Acad::eOk;
}

// The ids are held by value, so the iterator walks the list as it was when created: records added
// to the table later are not visited.
AcDbBlockTableIterator::AcDbBlockTableIterator(std::vector<AcDbObjectId> ids, bool atBeginning,
                                               bool skipDeleted)
    : ids_(std::move(ids)) {
  start(atBeginning, skipDeleted);
}

void AcDbBlockTableIterator::start(bool atBeginning, bool skipDeleted) {
  // The index is signed because -1 is the position before the first record. Three records start
  // backwards at 2; an empty list gives 0 or -1, and done is true for both.
  index_ = atBeginning ? 0 : static_cast<long>(ids_.size()) - 1;
  if (skipDeleted) skipErased(atBeginning);
}

bool AcDbBlockTableIterator::done() const {
  return index_ < 0 || index_ >= static_cast<long>(ids_.size());
}

// The step has no stop at the ends: from the last of three records a forward step gives 3, which
// is done, and a step back returns to 2. Erased records are skipped in the direction of travel.
void AcDbBlockTableIterator::step(bool forward, bool skipDeleted) {
  index_ += forward ? 1 : -1;
  if (skipDeleted) skipErased(forward);
}

void AcDbBlockTableIterator::skipErased(bool forward) {
  while (!done() && ids_[static_cast<size_t>(index_)].isErased()) index_ += forward ? 1 : -1;
}

Acad::ErrorStatus AcDbBlockTableIterator::getRecordId(AcDbObjectId& id) const {
  if (done()) return Acad::eIteratorDone;
  id = ids_[static_cast<size_t>(index_)];
  return Acad::eOk;
}

// The record is set to null first, so a finished iterator never leaves an old pointer with the
// caller. On success the record is open in the given mode and the caller has to close it.
Acad::ErrorStatus AcDbBlockTableIterator::getRecord(AcDbBlockTableRecord*& record,
                                                    AcDb::OpenMode mode, bool openErased) const {
  record = nullptr;
  if (done()) return Acad::eIteratorDone;
  return acdbOpenObject(record, ids_[static_cast<size_t>(index_)], mode, openErased);
}
