#pragma once
// The drawing database: objects with 32-bit ids, opened for reading or writing and closed
// again, in databases that own them. Every open is counted, so that callers and tests can
// check that nothing stays open.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "cad/ads.h"
#include "cad/rx.h"

class AcDbDatabase;
class AcDbObject;
namespace dxf {
class ObjectLoader;
}
namespace cadhost {
class UndoStep;
class UndoRecording;
}

// Identifies an object of any open database in this process. Null is 0.
class CAD_API AcDbObjectId {
 public:
  AcDbObjectId() = default;
  static const AcDbObjectId kNull;
  static AcDbObjectId fromOldId(uint32_t id) { AcDbObjectId r; r.id_ = id; return r; }

  bool isNull() const { return id_ == 0; }
  // True when the id names an object of a live database.
  bool isValid() const;
  bool isErased() const;
  uint32_t asOldId() const { return id_; }
  AcDbDatabase* database() const;
  // The object's DXF handle, 0 for the null id or an unknown object.
  uint64_t handle() const;

  friend bool operator==(AcDbObjectId a, AcDbObjectId b) { return a.id_ == b.id_; }
  friend bool operator!=(AcDbObjectId a, AcDbObjectId b) { return a.id_ != b.id_; }
  friend bool operator<(AcDbObjectId a, AcDbObjectId b) { return a.id_ < b.id_; }

 private:
  uint32_t id_ = 0;
};

class CAD_API AcDbObjectIdArray : public std::vector<AcDbObjectId> {
 public:
  int length() const { return static_cast<int>(size()); }
  bool isEmpty() const { return empty(); }
  const AcDbObjectId& last() const { return back(); }
  void append(AcDbObjectId id) { push_back(id); }
  const AcDbObjectId& at(int index) const { return (*this)[static_cast<size_t>(index)]; }
};

namespace AcDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
}

// One group of a DXF record: its code and its value as text.
struct DxfGroup {
  int code = 0;
  std::string value;
};

class CAD_API AcDbObject : public AcRxObject {
  CAD_RX_DECLARE(AcDbObject)
 public:
  AcDbObject();
  ~AcDbObject() override;
  AcDbObject& operator=(const AcDbObject&) = delete;

  AcDbObjectId objectId() const { return id_; }
  AcDbObjectId ownerId() const { return owner_; }
  AcDbDatabase* database() const { return database_; }
  uint64_t handle() const { return handle_; }

  bool isErased() const { return erased_; }
  bool isReadEnabled() const { return readers_ > 0 || writer_; }
  bool isWriteEnabled() const { return writer_; }
  // Erases (or unerases) the object; it must be open for write.
  Acad::ErrorStatus erase(bool erasing = true);
  // Ends one open of the object; eInvalidOpenState when it is not open.
  Acad::ErrorStatus close();

  // Set by every change made through the API, so that a writer knows to rebuild this
  // object's record; objects that keep it clear are written back as read.
  bool isModified() const { return modified_; }
  void clearModified() { modified_ = false; }

 protected:
  // A detached copy of the content (for clone()): owner, erased and modified state, and
  // in subclasses their values; no database, id, handle or opens.
  AcDbObject(const AcDbObject& other);
  // For setters: eNotOpenForWrite unless open for write; marks the object modified and,
  // while a command's changes are recorded for undo, keeps its content before the change.
  Acad::ErrorStatus checkWrite();

 private:
  friend class AcDbDatabase;
  friend class ObjectAccess;
  AcDbDatabase* database_ = nullptr;
  AcDbObjectId id_;
  AcDbObjectId owner_;
  uint64_t handle_ = 0;
  bool erased_ = false;
  bool writer_ = false;
  int readers_ = 0;
  bool modified_ = false;
};

// Values that most objects of a class leave at their defaults, held apart so that those
// objects pay one pointer for them; copied with their owner. get() gives the defaults when
// none are held; set() holds nothing for the defaults.
template <typename T>
class AcDbSparseValues {
 public:
  AcDbSparseValues() = default;
  AcDbSparseValues(const AcDbSparseValues& other)
      : values_(other.values_ ? std::make_unique<T>(*other.values_) : nullptr) {}
  AcDbSparseValues& operator=(const AcDbSparseValues& other) {
    if (this != &other) values_ = other.values_ ? std::make_unique<T>(*other.values_) : nullptr;
    return *this;
  }
  AcDbSparseValues(AcDbSparseValues&&) noexcept = default;
  AcDbSparseValues& operator=(AcDbSparseValues&&) noexcept = default;
  ~AcDbSparseValues() = default;

  const T& get() const {
    static const T kDefaults;
    return values_ ? *values_ : kDefaults;
  }
  void set(const T& values) {
    if (values == T{}) {
      values_.reset();
    } else {
      values_ = std::make_unique<T>(values);
    }
  }

 private:
  std::unique_ptr<T> values_;
};

class CAD_API AcDbEntity : public AcDbObject {
  CAD_RX_DECLARE(AcDbEntity)
 public:
  AcDbObjectId blockId() const { return ownerId(); }
  const std::string& layer() const { return layer_; }
  Acad::ErrorStatus setLayer(const std::string& layer);
  // The colour index as read (DXF group 62): 256 by layer (the default), 0 by block, 1 to
  // 255 a colour; read values beyond -32767..32767 are held at those ends.
  int colorIndex() const { return color_; }

 private:
  friend class dxf::ObjectLoader;
  int16_t color_ = 256;  // small: it fills what AcDbObject leaves free, at no cost
  std::string layer_ = "0";
};

// How a text is set beyond its position and height, as read: rotation in radians (group
// 50), horizontal alignment (72), vertical alignment (73, for attributes 74), the alignment
// point (11/21, when the record has one) and the flags (70; for attributes 1: invisible).
struct AcDbTextPlacement {
  double rotation = 0;
  double alignX = 0;
  double alignY = 0;
  int hAlign = 0;
  int vAlign = 0;
  int flags = 0;
  bool hasAlignPoint = false;
  friend bool operator==(const AcDbTextPlacement&, const AcDbTextPlacement&) = default;
};

// An INSERT's scale (groups 41, 42) and rotation in radians (50).
struct AcDbInsertPlacement {
  double scaleX = 1;
  double scaleY = 1;
  double rotation = 0;
  friend bool operator==(const AcDbInsertPlacement&, const AcDbInsertPlacement&) = default;
};

class CAD_API AcDbText : public AcDbEntity {
  CAD_RX_DECLARE(AcDbText)
 public:
  // A copy of the text, to be freed with acutDelString.
  char* textString() const;
  const std::string& text() const { return text_; }
  Acad::ErrorStatus setTextString(const std::string& text);
  // Rotation, alignment and flags as read; the defaults for texts made since.
  const AcDbTextPlacement& placement() const { return placement_.get(); }
  double position[3] = {0, 0, 0};
  double height = 2.5;

 private:
  friend class dxf::ObjectLoader;
  std::string text_;
  AcDbSparseValues<AcDbTextPlacement> placement_;
};

class CAD_API AcDbAttributeDefinition : public AcDbText {
  CAD_RX_DECLARE(AcDbAttributeDefinition)
 public:
  char* tag() const;  // a copy, freed with acutDelString
  const std::string& tagName() const { return tag_; }
  const std::string& prompt() const { return prompt_; }
  Acad::ErrorStatus setTag(const std::string& tag);
  Acad::ErrorStatus setPrompt(const std::string& prompt);

 private:
  std::string tag_;
  std::string prompt_;
};

class CAD_API AcDbAttribute : public AcDbText {
  CAD_RX_DECLARE(AcDbAttribute)
 public:
  char* tag() const;  // a copy, freed with acutDelString
  const std::string& tagName() const { return tag_; }
  Acad::ErrorStatus setTag(const std::string& tag);

 private:
  std::string tag_;
};

// Iterates over a list of object ids (the attributes of a block reference, the entities
// of a block). Erased objects are visited too; callers skip them.
class CAD_API AcDbObjectIterator {
 public:
  explicit AcDbObjectIterator(std::vector<AcDbObjectId> ids) : ids_(std::move(ids)) {}
  void start() { index_ = 0; }
  bool done() const { return index_ >= ids_.size(); }
  void step() { ++index_; }
  AcDbObjectId objectId() const { return done() ? AcDbObjectId::kNull : ids_[index_]; }

 private:
  std::vector<AcDbObjectId> ids_;
  size_t index_ = 0;
};

class CAD_API AcDbBlockReference : public AcDbEntity {
  CAD_RX_DECLARE(AcDbBlockReference)
 public:
  AcDbObjectId blockTableRecord() const { return block_; }
  Acad::ErrorStatus setBlockTableRecord(AcDbObjectId block);
  // The reference's attributes in order; the caller owns the iterator.
  std::unique_ptr<AcDbObjectIterator> attributeIterator() const;
  // Adds a new attribute owned by the database; the reference must be open for write and
  // in a database. `id` receives the attribute's id; the attribute is left closed.
  Acad::ErrorStatus appendAttribute(AcDbObjectId& id, std::unique_ptr<AcDbAttribute> attribute);
  const std::vector<AcDbObjectId>& attributeIds() const { return attributes_; }
  double position[3] = {0, 0, 0};

  // A part reference (balloon) names the BOM row it shows by the row's handle; DXF keeps
  // the link as the reference's extended data of application kPartReferenceApp (group
  // 1005). 0: the reference is no part reference.
  static constexpr const char* kPartReferenceApp = "CADHOST_BOM";
  // The attribute that shows the row's item number.
  static constexpr const char* kPartReferenceTag = "POSNR";
  uint64_t bomRowHandle() const { return bomRow_; }
  Acad::ErrorStatus setBomRowHandle(uint64_t row);
  // Scale and rotation as read; the defaults for references made since.
  const AcDbInsertPlacement& placement() const { return placement_.get(); }

 private:
  friend class AcDbDatabase;
  friend class dxf::ObjectLoader;
  AcDbObjectId block_;
  std::vector<AcDbObjectId> attributes_;
  uint64_t bomRow_ = 0;
  AcDbSparseValues<AcDbInsertPlacement> placement_;
};

// A block reference repeated in rows and columns; DXF stores it as an INSERT too.
class CAD_API AcDbMInsertBlock : public AcDbBlockReference {
  CAD_RX_DECLARE(AcDbMInsertBlock)
 public:
  int columns = 1;
  int rows = 1;
};

class CAD_API AcDbSymbolTableRecord : public AcDbObject {
  CAD_RX_DECLARE(AcDbSymbolTableRecord)
 public:
  // A copy of the name, freed with acutDelString.
  Acad::ErrorStatus getName(char*& name) const;
  const std::string& name() const { return name_; }
  Acad::ErrorStatus setName(const std::string& name);

 private:
  std::string name_;
};

class CAD_API AcDbBlockTableRecord : public AcDbSymbolTableRecord {
  CAD_RX_DECLARE(AcDbBlockTableRecord)
 public:
  bool hasAttributeDefinitions() const;
  // Anonymous: the name begins with '*' (as *Model_Space, *U12) or the flag was set.
  bool isAnonymous() const;
  void setAnonymous(bool anonymous) { anonymous_ = anonymous; }
  bool isLayout() const;
  // Ids of the block references that insert this block, in the order they were added;
  // erased references are left out.
  Acad::ErrorStatus getBlockReferenceIds(AcDbObjectIdArray& ids, bool directOnly = true,
                                         bool forceValidity = false) const;
  // Adds an entity to this block; the record must be open for write and in a database.
  // `id` receives the new entity's id; the entity is left closed.
  Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, std::unique_ptr<AcDbEntity> entity);
  // The block's entities in order; the caller owns the iterator.
  std::unique_ptr<AcDbObjectIterator> newIterator() const;
  const std::vector<AcDbObjectId>& entityIds() const { return entities_; }

 private:
  friend class AcDbDatabase;
  bool anonymous_ = false;
  std::vector<AcDbObjectId> entities_;
  std::vector<AcDbObjectId> references_;
};

class AcDbBlockTableIterator;

class CAD_API AcDbSymbolTable : public AcDbObject {
  CAD_RX_DECLARE(AcDbSymbolTable)
 public:
  // Names are compared without regard to case; erased records are not found.
  Acad::ErrorStatus getAt(const std::string& name, AcDbObjectId& id) const;
  bool has(const std::string& name) const;
  const std::vector<AcDbObjectId>& recordIds() const { return records_; }

 protected:
  friend class AcDbDatabase;
  std::vector<AcDbObjectId> records_;
};

class CAD_API AcDbBlockTable : public AcDbSymbolTable {
  CAD_RX_DECLARE(AcDbBlockTable)
 public:
  // Adds a new record owned by the database; the table must be open for write. Fails with
  // eDuplicateKey for a name already present. The record is left closed.
  Acad::ErrorStatus add(AcDbObjectId& id, std::unique_ptr<AcDbBlockTableRecord> record);
  Acad::ErrorStatus newIterator(std::unique_ptr<AcDbBlockTableIterator>& iterator,
                                bool atBeginning = true, bool skipDeleted = true) const;
};

class CAD_API AcDbBlockTableIterator {
 public:
  AcDbBlockTableIterator(std::vector<AcDbObjectId> ids, bool atBeginning, bool skipDeleted);
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
  Acad::ErrorStatus getRecord(AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                              bool openErased = false) const;

 private:
  void skipErased(bool forward);
  std::vector<AcDbObjectId> ids_;
  long index_ = 0;
};

class CAD_API AcDbDatabase : public AcRxObject {
  CAD_RX_DECLARE(AcDbDatabase)
 public:
  // A new drawing: a block table with *Model_Space and *Paper_Space, or nothing at all
  // when `buildDefaultDrawing` is false (for readers that fill it themselves).
  explicit AcDbDatabase(bool buildDefaultDrawing = true);
  ~AcDbDatabase() override;
  AcDbDatabase(const AcDbDatabase&) = delete;
  AcDbDatabase& operator=(const AcDbDatabase&) = delete;

  Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
  AcDbObjectId blockTableId() const { return blockTable_; }
  AcDbObjectId modelSpaceId() const;
  AcDbObjectId paperSpaceId() const;

  // eNotApplicable when the database has no file.
  Acad::ErrorStatus getFilename(const char*& name) const;
  void setFilename(const std::string& name) { filename_ = name; }

  // Adds an object owned by the database under `owner`; it is left closed. `handle` 0
  // gives a fresh handle. Readers use this to rebuild a drawing.
  AcDbObjectId addObject(std::unique_ptr<AcDbObject> object, AcDbObjectId owner,
                         uint64_t handle = 0);
  // Readers: room for `count` objects more, so that adding them moves and rehashes nothing.
  void reserveObjects(size_t count);
  // Makes `table` the block table (readers).
  void setBlockTable(AcDbObjectId table) { blockTable_ = table; }
  // Readers: adds the object `id` to the list its owner keeps (the records of a symbol
  // table, the entities of a block, the attributes of a block reference).
  void linkToOwner(AcDbObjectId id);
  AcDbObjectId objectIdOfHandle(uint64_t handle) const;
  uint64_t handseed() const { return handseed_; }
  void setHandseed(uint64_t seed) { if (seed > handseed_) handseed_ = seed; }
  // The root dictionary of the drawing's non-graphical objects (set by readers); null when
  // the drawing has none.
  AcDbObjectId namedObjectsDictionaryId() const { return namedObjects_; }
  void setNamedObjectsDictionaryId(AcDbObjectId id) { namedObjects_ = id; }
  // The LAYER table (set by readers); null when the drawing has none.
  AcDbObjectId layerTableId() const { return layerTable_; }
  void setLayerTableId(AcDbObjectId id) { layerTable_ = id; }
  // The current layer ($CLAYER), on which new entities are drawn; "0" unless set. Setting
  // it counts as a change of the drawing; readers use setClayerAsRead.
  const std::string& clayer() const { return clayer_; }
  void setClayer(const std::string& name);
  void setClayerAsRead(const std::string& name) { clayer_ = name; }

  // Every object of the database in the order it was added.
  const std::vector<AcDbObjectId>& objectIds() const { return order_; }
  // Number of objects currently open (reads and writes counted once each).
  int openObjectCount() const { return openCount_; }
  // Grows with every object added and every change made through the API, so that a
  // viewer knows when to draw again and whether the drawing changed since it was saved.
  uint64_t changeCount() const { return changeCount_; }
  void noteChange() { ++changeCount_; }

  // A part reference linked to a row, and its item number attribute (the attribute tagged
  // AcDbBlockReference::kPartReferenceTag, compared without regard to case; one link per
  // such attribute, or one with a null attribute for a reference that has none).
  struct PartReferenceLink {
    AcDbObjectId reference;
    AcDbObjectId attribute;
  };
  // The links of the part references whose link names `row` (erased ones too), in the order
  // of objectIds() and of each reference's attributes; a reference whose handle names no
  // object of this database has none. Indexed like referencesOf: built on the first
  // question, dropped when a reference is added, gains an attribute or changes its link, or
  // an attribute changes its tag. The
  // index is a flat table by object id, so that renumbering every row of a large drawing
  // touches little memory besides the attributes it changes.
  std::span<const PartReferenceLink> partReferencesOf(AcDbObjectId row) const;
  // Starts loading the item number attributes of `row`'s part references into the processor's
  // cache, for a caller that changes them after other work; changes nothing.
  void prefetchPartReferences(AcDbObjectId row) const;

  // Used by the open and close calls.
  Acad::ErrorStatus openObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                               bool openErased);
  void noteClosed() { --openCount_; }

  // Undo (cad/undo.h): while a recording runs, the content of each object before its first
  // change is kept, and the objects added are noted.
  bool isRecordingUndo() const { return recording_ != nullptr; }

 private:
  friend class cadhost::UndoStep;
  friend class cadhost::UndoRecording;
  friend class AcDbObject;
  // Keeps `object`'s content before its first change of the running recording.
  void captureForUndo(const AcDbObject& object);
  // The position of `id` in order_ and objects_ (both sorted by id), or npos.
  size_t indexOf(AcDbObjectId id) const;

  friend class AcDbBlockReference;
  friend class AcDbAttribute;
  friend class AcDbBlockTableRecord;
  friend class AcDbBlockTable;
  // The block references that insert `block`, erased ones too, in the order of objectIds().
  // An index of all references is built on the first question and dropped whenever a
  // reference is added or comes to insert another block, so that asking every block of a
  // large drawing stays quick.
  const std::vector<AcDbObjectId>& referencesOf(AcDbObjectId block) const;
  void forgetReferences() {
    referencesByBlock_.reset();
    referencesByRow_.reset();
  }
  // Lists the block references of objects_ again, after undo took objects out or put them back.
  void collectBlockReferences();

  std::vector<std::unique_ptr<AcDbObject>> objects_;
  std::vector<AcDbObjectId> order_;
  std::unordered_map<uint64_t, AcDbObjectId> handles_;
  AcDbObjectId blockTable_;
  AcDbObjectId namedObjects_;
  AcDbObjectId layerTable_;
  std::string clayer_ = "0";
  std::string filename_;
  uint64_t handseed_ = 1;
  int openCount_ = 0;
  uint64_t changeCount_ = 0;
  // The ids of the block references among objects_, in the same order: both indexes are built
  // from it, so that building them touches only the references, not every object.
  std::vector<AcDbObjectId> blockReferences_;
  mutable std::unique_ptr<std::map<AcDbObjectId, std::vector<AcDbObjectId>>> referencesByBlock_;
  struct PartReferenceIndex {
    uint32_t firstRow = 0;               // the object id that starts[0] stands for
    std::vector<uint32_t> starts;        // per row id from firstRow: where its links begin
    std::vector<PartReferenceLink> links;  // grouped by row
  };
  mutable std::unique_ptr<PartReferenceIndex> referencesByRow_;
  std::unique_ptr<cadhost::UndoRecording> recording_;
};

// Opens the object with id `id`. Erased objects are refused (eWasErased) unless asked for.
CAD_API Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id,
                                         AcDb::OpenMode mode, bool openErased = false);
CAD_API Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id,
                                             AcDb::OpenMode mode, bool openErased = false);
// As acdbOpenObject, but refuses objects that are not entities (eNotThatKindOfClass).
CAD_API Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id,
                                             AcDb::OpenMode mode, bool openErased = false);

// Opens an object of class T; eNotThatKindOfClass (and nothing open) for another class.
template <typename T>
Acad::ErrorStatus acdbOpenObject(T*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false) {
  object = nullptr;
  AcDbObject* opened = nullptr;
  const Acad::ErrorStatus status = acdbOpenObject(opened, id, mode, openErased);
  if (status != Acad::eOk) return status;
  object = T::cast(opened);
  if (object == nullptr) {
    opened->close();
    return Acad::eNotThatKindOfClass;
  }
  return Acad::eOk;
}

// Entity names of selection sets and ids convert both ways.
CAD_API Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name entity);
CAD_API Acad::ErrorStatus acdbGetAdsName(ads_name entity, AcDbObjectId id);

// The host's services: the working database.
class CAD_API AcDbHostApplicationServices {
 public:
  AcDbDatabase* workingDatabase() const { return working_; }
  void setWorkingDatabase(AcDbDatabase* database) { working_ = database; }

 private:
  AcDbDatabase* working_ = nullptr;
};

CAD_API AcDbHostApplicationServices* acdbHostApplicationServices();
