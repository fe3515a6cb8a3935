// Databases, the process-wide table of object ids, and opening objects.
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "cad/db.h"
#include "os/text.h"
#include "cad/undo.h"
#include "object_access.h"

namespace {

// Reaches an object without opening it, so neither its open state nor its erased flag is checked.
AcDbObject* Lookup(AcDbObjectId id) {
  return cadhost::ObjectTable().Find(id);
}

constexpr int64_t kEntityNameTag = 0x454E414D45;  // marks an entity name made by this host

}  // namespace

namespace cadhost {

// Ids are indexes into one table for the whole process, so that an id alone finds its
// object in whichever database holds it. Entries of destroyed databases become null.
// The table is never destroyed: drawings still open when the process ends are destroyed by
// statics made before the table (the host's document list), which run after it would be gone.
ObjectIdTable& ObjectTable() {
  static ObjectIdTable* const table = new ObjectIdTable();
  return *table;
}

// Pages are allocated when their first object arrives. Index 2 * kPageEntries + 5 goes to slot 5
// of the third page, and clearing a slot on a page that isn't held allocates none.
void ObjectIdTable::Set(size_t index, AcDbObject* object) {
  const size_t page = index / kPageEntries;
  if (page >= pages_.size()) pages_.resize(page + 1);
  if (!pages_[page]) {
    if (object == nullptr) return;
    pages_[page] = std::make_unique<AcDbObject*[]>(kPageEntries);  // null entries
  }
  pages_[page][index % kPageEntries] = object;
}

size_t ObjectIdTable::HeldPages() const {
  return static_cast<size_t>(std::count_if(pages_.begin(), pages_.end(), [](const auto& page) { return page != nullptr; }));
}

// Frees the pages that hold no object any more. The slots of `ids` must be cleared first, since
// one remaining entry, perhaps of another open database, keeps its page.
void ObjectIdTable::Release(const std::vector<AcDbObjectId>& ids) {
  // No real page has this number, so the first id is always looked at. Neighbouring ids mostly
  // share a page, and remembering the last one avoids scanning it again for each of them.
  size_t checked = SIZE_MAX;
  for (const AcDbObjectId id : ids) {
    const size_t page = (id.asOldId() - 1) / kPageEntries;
    if (page == checked || page >= pages_.size()) continue;
    checked = page;
    AcDbObject* const* const entries = pages_[page].get();
    if (entries == nullptr) continue;
    if (std::all_of(entries, entries + kPageEntries, [](const AcDbObject* o) { return o == nullptr; })) {
      pages_[page].reset();
    }
  }
}

}  // namespace cadhost

// Also true for an erased object, which keeps its table entry.
bool AcDbObjectId::isValid() const { return Lookup(*this) != nullptr; }

// False as well for an id without an object, so false alone doesn't mean that the object can be
// opened.
bool AcDbObjectId::isErased() const {
  const AcDbObject* object = Lookup(*this);
  return object != nullptr && object->isErased();
}

AcDbDatabase* AcDbObjectId::database() const {
  const AcDbObject* object = Lookup(*this);
  return object ? object->database() : nullptr;
}

uint64_t AcDbObjectId::handle() const {
  const AcDbObject* object = Lookup(*this);
  return object ? object->handle() : 0;
}

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing) {
  // Without the default drawing the database starts with no objects at all, not even a block
  // table.
  if (!buildDefaultDrawing) return;
  blockTable_ = addObject(std::make_unique<AcDbBlockTable>(), AcDbObjectId::kNull);
  AcDbBlockTable* table = nullptr;
  if (getSymbolTable(table, AcDb::kForWrite) != Acad::eOk) return;
  for (const char* name : {"*Model_Space", "*Paper_Space"}) {
    auto record = std::make_unique<AcDbBlockTableRecord>();
    record->setName(name);
    AcDbObjectId id;
    table->add(id, std::move(record));
  }
  // Ends the opening for write made by getSymbolTable above.
  table->close();
}

AcDbDatabase::~AcDbDatabase() {
  cadhost::ForgetRecordingOf(this);
  auto& table = cadhost::ObjectTable();
  // The slots are cleared before the members, and with them the objects, are destroyed, so that no
  // id leads to a freed object. Release comes after this because it drops only pages that are
  // entirely null.
  for (const AcDbObjectId id : order_) table.Set(id.asOldId() - 1, nullptr);
  table.Release(order_);
}

// Takes ownership of the object, gives it an id and a handle, and enters it in the indexes. A
// handle of 0 asks for the next free one; readers pass the handle they found.
AcDbObjectId AcDbDatabase::addObject(std::unique_ptr<AcDbObject> object, AcDbObjectId owner,
                                     uint64_t handle) {
  const bool isReference = AcDbBlockReference::cast(object.get()) != nullptr;
  if (isReference) forgetReferences();
  auto& table = cadhost::ObjectTable();
  table.push_back(object.get());
  // The id is the table size after the push, that is, the slot index plus one: the first object of
  // the process sits in slot 0 and gets id 1.
  const AcDbObjectId id = AcDbObjectId::fromOldId(static_cast<uint32_t>(table.size()));
  if (handle == 0) handle = handseed_;
  // Keeps the seed above every handle seen so far. With a seed of 10, adding handle 50 moves it to
  // 51, adding handle 20 leaves it there, and the next object without a handle gets 51.
  handseed_ = std::max(handseed_, handle + 1);
  ObjectAccess::Adopt(*object, this, id, owner, handle);
  // A hash index: readers add objects in whatever order their handles have in the file.
  // The first object with a handle keeps it (readers refuse duplicates before).
  handles_.try_emplace(handle, id);
  order_.push_back(id);
  if (isReference) blockReferences_.push_back(id);
  // Ownership moves only here, after the last use of `object`; the global table holds just the raw
  // pointer.
  objects_.push_back(std::move(object));
  if (recording_) recording_->NoteAdded(id);
  noteChange();
  return id;
}

// `count` is the number of objects still to come, not the final total.
void AcDbDatabase::reserveObjects(size_t count) {
  objects_.reserve(objects_.size() + count);
  order_.reserve(order_.size() + count);
  handles_.reserve(handles_.size() + count);
}

// Builds the index from block to references on the first call and answers later calls from it. The
// returned reference points into that index, or to a shared empty list for a block without
// references. Erased references are not filtered out.
const std::vector<AcDbObjectId>& AcDbDatabase::referencesOf(AcDbObjectId block) const {
  if (!referencesByBlock_) {
    referencesByBlock_ = std::make_unique<std::map<AcDbObjectId, std::vector<AcDbObjectId>>>();
    for (const AcDbObjectId id : blockReferences_) {
      // The unchecked cast relies on blockReferences_ holding only ids of block references, which
      // addObject and collectBlockReferences ensure by testing the class.
      const auto* reference = static_cast<const AcDbBlockReference*>(Lookup(id));
      if (reference == nullptr) continue;
      (*referencesByBlock_)[reference->blockTableRecord()].push_back(id);
    }
  }
  static const std::vector<AcDbObjectId> none;
  const auto found = referencesByBlock_->find(block);
  return found == referencesByBlock_->end() ? none : found->second;
}

// Rebuilds the list from the owned objects, in their order, replacing whatever addObject had
// noted.
void AcDbDatabase::collectBlockReferences() {
  blockReferences_.clear();
  for (const auto& object : objects_) {
    if (AcDbBlockReference::cast(object.get()) != nullptr) blockReferences_.push_back(object->objectId());
  }
}

// Returns the links of one row as a slice of a cached index. The first call collects all links and
// groups them in two arrays: `links`, sorted by row, and `starts`, which tells where each row's
// slice begins. The span is valid only as long as that index exists.
std::span<const AcDbDatabase::PartReferenceLink> AcDbDatabase::partReferencesOf(AcDbObjectId row) const {
  if (!referencesByRow_) {
    // (row id, link) of every linked reference, then grouped by row through counting.
    std::vector<std::pair<uint32_t, PartReferenceLink>> found;
    found.reserve(blockReferences_.size());
    // Starting with the limits swapped lets the first link set both.
    uint32_t first = UINT32_MAX, last = 0;
    for (const AcDbObjectId id : blockReferences_) {
      const auto* reference = static_cast<const AcDbBlockReference*>(Lookup(id));
      if (reference == nullptr || reference->bomRowHandle() == 0) continue;
      const AcDbObjectId target = objectIdOfHandle(reference->bomRowHandle());
      // The row's handle isn't known in this database, so the reference has no row to be listed
      // under.
      if (target.isNull()) continue;
      first = std::min(first, target.asOldId());
      last = std::max(last, target.asOldId());
      bool numbered = false;
      for (const AcDbObjectId attributeId : reference->attributeIds()) {
        // A reference lists only attributes (appendAttribute and the owner links add no
        // other kind), so no class test per attribute.
        const auto* attribute = static_cast<const AcDbAttribute*>(Lookup(attributeId));
        if (attribute == nullptr) continue;
        const std::string& tag = attribute->tagName();
        // The exact comparison comes first because it is cheap and spares the comparison without
        // case when the tag is spelled as expected.
        if (tag != AcDbBlockReference::kPartReferenceTag &&
            !os::EqualsNoCase(tag, AcDbBlockReference::kPartReferenceTag)) {
          continue;
        }
        found.push_back({target.asOldId(), {id, attributeId}});
        numbered = true;
      }
      // A reference without a matching attribute still gets one link, with a null attribute; one
      // with two matching attributes gets two.
      if (!numbered) found.push_back({target.asOldId(), {id, {}}});
    }
    auto index = std::make_unique<PartReferenceIndex>();
    if (!found.empty()) {
      index->firstRow = first;
      // One entry for each id from first to last, plus one for the final end. Links to rows 10, 12
      // and 10 give four entries: counting, shifted by one, makes 0, 2, 0, 1, and summing makes 0,
      // 2, 2, 3. Row 10 then owns links 0 and 1, row 11 none and row 12 link 2.
      index->starts.assign(static_cast<size_t>(last - first) + 2, 0);
      for (const auto& [target, link] : found) ++index->starts[target - first + 1];
      for (size_t i = 1; i < index->starts.size(); ++i) index->starts[i] += index->starts[i - 1];
      index->links.resize(found.size());
      // A copy of the starts serves as write positions, so the starts themselves stay intact.
      // Links of the same row keep the order in which they were found.
      std::vector<uint32_t> next(index->starts.begin(), index->starts.end() - 1);
      for (const auto& [target, link] : found) index->links[next[target - first]++] = link;
    }
    referencesByRow_ = std::move(index);
  }
  const PartReferenceIndex& index = *referencesByRow_;
  const uint32_t id = row.asOldId();
  // The lower bound is tested before the subtraction, which would wrap around in unsigned
  // arithmetic. With rows 10 to 12 and four starts, id 12 needs entry 3 and passes, while id 13
  // would need entry 4 and yields an empty span.
  if (index.links.empty() || id < index.firstRow || id - index.firstRow + 1 >= index.starts.size()) return {};
  const size_t begin = index.starts[id - index.firstRow], end = index.starts[id - index.firstRow + 1];
  return std::span<const PartReferenceLink>(index.links).subspan(begin, end - begin);
}

// Only a hint to the processor ahead of an update; it changes no object, though it builds the row
// index if there is none yet.
void AcDbDatabase::prefetchPartReferences(AcDbObjectId row) const {
  for (const PartReferenceLink& link : partReferencesOf(row)) {
    const AcDbObject* attribute = Lookup(link.attribute);
    if (attribute == nullptr) continue;
    // The object's header and its text, which an update reads and writes.
    const char* bytes = reinterpret_cast<const char*>(attribute);
    // The second argument, 1, announces a write, not just a read.
    for (size_t offset = 0; offset < sizeof(AcDbAttribute); offset += 64) __builtin_prefetch(bytes + offset, 1);
  }
}

AcDbObjectId AcDbDatabase::objectIdOfHandle(uint64_t handle) const {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? AcDbObjectId::kNull : found->second;
}

Acad::ErrorStatus AcDbDatabase::getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode) {
  table = nullptr;
  if (blockTable_.isNull()) return Acad::eNullObjectId;
  return acdbOpenObject(table, blockTable_, mode);
}

// Reads the block table without opening it, so this works whatever mode the table is open in. The
// id stays null when there is no table or no such record.
AcDbObjectId AcDbDatabase::modelSpaceId() const {
  AcDbObject* object = Lookup(blockTable_);
  const auto* table = AcDbBlockTable::cast(object);
  AcDbObjectId id;
  if (table != nullptr) table->getAt("*Model_Space", id);
  return id;
}

AcDbObjectId AcDbDatabase::paperSpaceId() const {
  AcDbObject* object = Lookup(blockTable_);
  const auto* table = AcDbBlockTable::cast(object);
  AcDbObjectId id;
  if (table != nullptr) table->getAt("*Paper_Space", id);
  return id;
}

Acad::ErrorStatus AcDbDatabase::getFilename(const char*& name) const {
  if (filename_.empty()) {
    name = nullptr;
    return Acad::eNotApplicable;
  }
  // Points into the database's own string, so it is good only until the file name changes or the
  // database is destroyed.
  name = filename_.c_str();
  return Acad::eOk;
}

// Tests from the id towards the object, so that the status names the first obstacle: null id, no
// object, another database, erased, or a refusal by the object itself. `object` stays null unless
// the opening succeeds.
Acad::ErrorStatus AcDbDatabase::openObject(AcDbObject*& object, AcDbObjectId id,
                                           AcDb::OpenMode mode, bool openErased) {
  object = nullptr;
  if (id.isNull()) return Acad::eNullObjectId;
  AcDbObject* found = Lookup(id);
  if (found == nullptr) return Acad::eInvalidObjectId;
  if (found->database() != this) return Acad::eWrongDatabase;
  if (found->isErased() && !openErased) return Acad::eWasErased;
  if (const auto status = ObjectAccess::Open(*found, mode); status != Acad::eOk) return status;
  // Counted only after a successful opening; refused attempts leave the count alone.
  ++openCount_;
  object = found;
  return Acad::eOk;
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased) {
  object = nullptr;
  if (id.isNull()) return Acad::eNullObjectId;
  // The database comes from the object itself, so eWrongDatabase can't arise on this path, only
  // when openObject is called on a database directly.
  AcDbDatabase* db = id.database();
  if (db == nullptr) return Acad::eInvalidObjectId;
  return db->openObject(object, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
  return acdbOpenObject(object, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
  return acdbOpenObject<AcDbEntity>(entity, id, mode, openErased);
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name entity) {
  // The range is checked before the cast to 32 bits, which would turn 4294967297 into id 1 and so
  // into some other object. On failure `id` keeps its value.
  if (entity == nullptr || entity[1] != kEntityNameTag || entity[0] <= 0 ||
      entity[0] > static_cast<int64_t>(UINT32_MAX)) {
    return Acad::eInvalidInput;
  }
  const AcDbObjectId found = AcDbObjectId::fromOldId(static_cast<uint32_t>(entity[0]));
  if (!found.isValid()) return Acad::eInvalidObjectId;
  id = found;
  return Acad::eOk;
}

// The counterpart of acdbGetObjectId: the id goes into the first element and the tag into the
// second. Whether the id still has an object is checked only when the name is converted back.
Acad::ErrorStatus acdbGetAdsName(ads_name entity, AcDbObjectId id) {
  if (id.isNull()) return Acad::eNullObjectId;
  entity[0] = id.asOldId();
  entity[1] = kEntityNameTag;
  return Acad::eOk;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
  static AcDbHostApplicationServices services;
  return &services;
}
