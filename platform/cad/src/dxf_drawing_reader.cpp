// Reads a DXF document into a drawing database: one database object per record that has a
// handle (BLOCK and ENDBLK belong to their block record; SEQEND and VERTEX to the entity
// before them), with the file's handles and owners, then checks the references between them.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "cad/acmstd.h"
#include "cad/dbdict.h"
#include "cad/dbentities.h"
#include "cad/dxf/binary_tokenizer.h"
#include "cad/dxf/drawing.h"
#include "cad/dxf/text_format.h"
#include "dxf_object_loader.h"
#include "dxf_object_maker.h"
#include "dxf_rebuild.h"
#include "os/text.h"

namespace dxf {
namespace {

// Opens an object for write, lets `fill` set its values, and leaves it unmodified: values
// read from the file are no change.
template <typename Fill>
void FillObject(AcDbObjectId id, Fill&& fill) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) return;
  fill(*object);
  object->clearModified();
  object->close();
}

const char* SpaceName(bool paper) { return paper ? "*Paper_Space" : "*Model_Space"; }

}  // namespace

class DrawingReader {
 public:
  DrawingReader(Drawing& drawing, ObjectMaker& made)
      : drawing_(drawing),
        doc_(drawing.document_),
        db_(*drawing.database_),
        loader_(drawing.codec_),
        made_(made) {}

  static std::unique_ptr<Drawing> NewDrawing(Document document, TextCodec codec) {
    return std::unique_ptr<Drawing>(new Drawing(std::move(document), std::move(codec)));
  }

  // Notes how the drawing was read: for a rebuilt text, the file's own bytes and what was
  // repaired. Unchanged from here on, the drawing is saved as those bytes.
  static void NoteRead(Drawing& drawing, bool rebuilt, std::shared_ptr<const std::string> original,
                       RebuildReport report) {
    drawing.rebuilt_ = rebuilt;
    drawing.original_ = std::move(original);
    drawing.repairs_ = std::move(report.repairs);
    drawing.repairCount_ = report.repairCount;
    drawing.loadedChangeCount_ = drawing.database_->changeCount();
  }

  void Run() {
    IndexHandles();
    FindBomStandard();
    for (size_t i = 0; i < doc_.records().size(); ++i) Read(i);
    made_.Release();  // before the tables below: the peak of a load is at its end
    RejectWaiting();
    ResolveDictionaries();
    RejectSelfInsertion();
    FinishHandles();
    ReadCurrentLayer();
  }

 private:
  struct InsertRef {
    AcDbObjectId ownerBlock;
    AcDbObjectId block;
    int line;
  };

  // Every object read has a handle: as many objects as handles at most.
  void IndexHandles() {
    handles_ = doc_.TakeHandleIndex();
    db_.reserveObjects(handles_.size());
  }

  // Most records name the same owner as the one before (their block): that one is kept.
  const Record* RecordOfHandle(uint64_t handle) const {
    if (handle == lastHandle_ && handle != 0) return lastRecord_;
    auto it = std::lower_bound(handles_.begin(), handles_.end(), HandleEntry(handle, 0));
    const bool found = it != handles_.end() && it->first == handle;
    const Record* record = found ? &doc_.records()[it->second] : nullptr;
    lastHandle_ = handle;
    lastRecord_ = record;
    return record;
  }

  AcDbObjectId IdOfHandle(uint64_t handle) const {
    const Record* record = RecordOfHandle(handle);
    return record ? AcDbObjectId::fromOldId(record->objectId) : AcDbObjectId::kNull;
  }

  std::vector<DictionaryEntryRef> EntriesOf(const Record& record) const {
    std::vector<DictionaryEntryRef> entries;
    AcDbDictionary scratch;
    loader_.Fill(scratch, RecordGroups(doc_.RecordText(record), record.line), entries);
    return entries;
  }

  // The BOM's dictionary stands for the standard in force, its STANDARD record is the BOM
  // standard; both are read as the classes of the standards service.
  void FindBomStandard() {
    const Record* root = nullptr;
    for (const Record& record : doc_.records()) {
      if (record.section == Section::Objects && record.type() == "DICTIONARY") {
        root = &record;
        break;
      }
    }
    if (!root) return;
    for (const DictionaryEntryRef& entry : EntriesOf(*root)) {
      const Record* bom = entry.name == "CADHOST_BOM" ? RecordOfHandle(entry.handle) : nullptr;
      if (!bom || bom->type() != "DICTIONARY") continue;
      standardDictionary_ = bom->handle;
      for (const DictionaryEntryRef& inner : EntriesOf(*bom)) {
        const Record* standard = inner.name == "STANDARD" ? RecordOfHandle(inner.handle) : nullptr;
        if (standard && standard->type() == "XRECORD") bomStandard_ = standard->handle;
      }
    }
  }

  std::unique_ptr<AcDbObject> NewObject(const Record& record, const RecordGroups& groups) {
    const std::string_view type = record.type();
    switch (record.section) {
      case Section::Tables:
        if (type == "TABLE") {
          const DxfToken* name = groups.First(2);
          if (name && name->trimmed() == "BLOCK_RECORD") return std::make_unique<AcDbBlockTable>();
          return std::make_unique<AcDbSymbolTable>();
        }
        return NewTableRecord(type);
      case Section::Blocks:
      case Section::Entities:
        return NewEntity(type, groups);
      case Section::Objects:
        if (type == "DICTIONARY" && record.handle == standardDictionary_) {
          return std::make_unique<AcmStandard>();
        }
        if (type == "XRECORD" && record.handle == bomStandard_) {
          return std::make_unique<AcmBOMStd>();
        }
        return NewPlainObject(type);
      default:
        return nullptr;
    }
  }

  // The owner named by the record's 330 group. Throws for a handle no record has; null
  // when that record has no object yet.
  AcDbObjectId NamedOwner(const Record& record) const {
    if (record.owner == 0) return AcDbObjectId::kNull;
    const Record* owner = RecordOfHandle(record.owner);
    if (!owner) {
      throw DxfError(record.line, "Handle " + FormatHandle(record.owner) +
                                      " (Besitzer) verweist auf kein Objekt");
    }
    return AcDbObjectId::fromOldId(owner->objectId);
  }

  AcDbObjectId SpaceOf(const RecordGroups& groups) {
    const DxfToken* paper = groups.First(67);
    return BlockNamed(SpaceName(paper && IntegerOf(*paper) == 1));
  }

  // Block records by name, without regard to case. Every record is in the TABLES section,
  // before any block or entity that names one, so the index is made once, when first asked.
  AcDbObjectId BlockNamed(const std::string& name) {
    if (blocksByName_.empty()) IndexBlocks();
    const auto found = blocksByName_.find(os::FoldCase(name));
    return found == blocksByName_.end() ? AcDbObjectId::kNull : found->second;
  }

  void IndexBlocks() {
    AcDbBlockTable* table = nullptr;
    if (acdbOpenObject(table, db_.blockTableId(), AcDb::kForRead) != Acad::eOk) return;
    for (const AcDbObjectId id : table->recordIds()) {
      AcDbBlockTableRecord* record = nullptr;
      if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) continue;
      blocksByName_.emplace(os::FoldCase(record->name()), id);
      record->close();
    }
    table->close();
  }

  // The record's owner in its place in the file. False: not known yet (objects only).
  // `space()` gives the model or paper space the entity names, asked for only when needed.
  template <typename Space>
  bool OwnerInContext(const Record& record, Space&& space, AcDbObjectId& owner) {
    const AcDbObjectId named = NamedOwner(record);
    if (record.section == Section::Tables && record.owner == 0 && record.type() != "TABLE") {
      owner = currentTable_;
      return true;
    }
    if (record.section == Section::Objects || record.section == Section::Tables) {
      owner = named;
      return record.owner == 0 || !named.isNull();
    }
    if (record.type() == "ATTRIB") {
      if (lastInsert_.isNull()) throw DxfError(record.line, "ATTRIB ohne vorangehendes INSERT");
      owner = lastInsert_;
      return true;
    }
    if (record.section == Section::Blocks) {
      owner = currentBlock_;
      if (owner.isNull()) throw DxfError(record.line, "Objekt außerhalb von BLOCK und ENDBLK");
      return true;
    }
    owner = named.isNull() ? space() : named;
    if (owner.isNull()) throw DxfError(record.line, "Block *Model_Space fehlt");
    return true;
  }

  static bool IsBlockRecord(AcDbObjectId id) {
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) return false;
    record->close();
    return true;
  }

  // BLOCK and ENDBLK belong to the block record they begin and end.
  void ReadBlockBoundary(Record& record) {
    if (record.type() == "ENDBLK") {
      record.objectId = currentBlock_.asOldId();
      currentBlock_ = AcDbObjectId::kNull;
      return;
    }
    groups_.Read(doc_.RecordText(record), record.line);
    const RecordGroups& groups = groups_;
    AcDbObjectId block = NamedOwner(record);
    if (!IsBlockRecord(block)) block = AcDbObjectId::kNull;  // a 330 that names something else
    const DxfToken* name = groups.First(2);
    // A block needs a name to be inserted, listed or written; the rebuilt text gives it one.
    if (!name || name->trimmed().empty()) throw DxfError(record.line, "Block ohne Namen");
    if (block.isNull()) block = BlockNamed(loader_.Text(*name));
    if (block.isNull()) {
      throw DxfError(record.line, "BLOCK " + Printable(name ? name->value : "") +
                                      " hat keinen Eintrag in BLOCK_RECORD");
    }
    const DxfToken* flags = groups.First(70);
    const bool anonymous = flags && (IntegerOf(*flags) & 1) != 0;
    FillObject(block, [&](AcDbObject& object) {
      if (auto* blockRecord = AcDbBlockTableRecord::cast(&object)) {
        blockRecord->setAnonymous(anonymous);
      }
    });
    record.objectId = block.asOldId();
    currentBlock_ = block;
  }

  AcDbObjectId InsertedBlock(const Record& record, const RecordGroups& groups) {
    const DxfToken* name = groups.First(2);
    return InsertedBlock(record, name ? loader_.Text(*name) : std::string());
  }

  AcDbObjectId InsertedBlock(const Record& record, const std::string& blockName) {
    const AcDbObjectId block = BlockNamed(blockName);
    if (block.isNull()) {
      throw DxfError(record.line, "INSERT verweist auf den fehlenden Block \"" +
                                      Printable(blockName) + "\"");
    }
    return block;
  }

  // ReadRecord for a record whose object the parse made: what is left needs the whole file.
  bool ReadMade(Record& record, size_t index) {
    AcDbObjectId owner;
    const auto space = [&] { return BlockNamed(SpaceName(made_.OnPaper(index))); };
    if (!OwnerInContext(record, space, owner)) return false;
    std::unique_ptr<AcDbObject> object = made_.Take(index);
    const std::string* blockName = made_.InsertedName(index);
    auto* reference = blockName ? static_cast<AcDbBlockReference*>(object.get()) : nullptr;
    const AcDbObjectId block = reference ? InsertedBlock(record, *blockName) : AcDbObjectId::kNull;
    if (reference) {
      reference->setBlockTableRecord(block);
      reference->clearModified();
    }
    const AcDbObjectId id = db_.addObject(std::move(object), owner, record.handle);
    db_.linkToOwner(id);
    record.objectId = id.asOldId();
    if (reference) inserts_.push_back({owner, block, record.line});
    if (IsMainEntityRecord(record)) lastInsert_ = reference ? id : AcDbObjectId::kNull;
    if (record.section != Section::Objects) return true;
    std::vector<DictionaryEntryRef> entries = made_.TakeEntries(index);
    if (!entries.empty()) pendingEntries_.emplace(id.asOldId(), std::move(entries));
    if (record.type() == "DICTIONARY" && record.owner == 0 && db_.namedObjectsDictionaryId().isNull()) {
      db_.setNamedObjectsDictionaryId(id);
    }
    return true;
  }

  // The BOM standard and its dictionary, whose classes the reader chooses (NewObject).
  bool IsBomStandardRecord(const Record& record) const {
    return record.section == Section::Objects && record.handle != 0 &&
           (record.handle == standardDictionary_ || record.handle == bomStandard_);
  }

  // Makes the record's object. False when its owner comes later in the file.
  bool ReadRecord(size_t index) {
    Record& record = doc_.records()[index];
    if (record.section == Section::Header || record.section == Section::Classes ||
        record.section == Section::Other || record.section == Section::None) {
      return true;
    }
    const std::string_view type = record.type();
    if (IsStructure(type)) return true;
    if (record.section == Section::Blocks && (type == "BLOCK" || type == "ENDBLK")) {
      ReadBlockBoundary(record);
      return true;
    }
    if (type == "SEQEND" && !lastInsert_.isNull()) {
      drawing_.sequenceEnds_.push_back(lastInsert_.asOldId());
      lastInsert_ = AcDbObjectId::kNull;  // a reference has one SEQEND
    }
    if (type == "SEQEND" || type == "VERTEX") return true;
    if (made_.Has(index) && !IsBomStandardRecord(record)) return ReadMade(record, index);
    groups_.Read(doc_.RecordText(record), record.line);
    const RecordGroups& groups = groups_;
    AcDbObjectId owner;
    if (!OwnerInContext(record, [&] { return SpaceOf(groups); }, owner)) return false;
    std::unique_ptr<AcDbObject> object = NewObject(record, groups);
    if (!object) return true;
    // Filled before it joins the database; values read from the file are no change.
    ObjectLoader::SetType(*object, type);
    std::vector<DictionaryEntryRef> entries;
    loader_.Fill(*object, groups, entries);
    auto* reference = AcDbBlockReference::cast(object.get());
    const AcDbObjectId block = reference ? InsertedBlock(record, groups) : AcDbObjectId::kNull;
    if (reference) reference->setBlockTableRecord(block);
    const bool isInsert = reference != nullptr;
    const bool isTable = AcDbBlockTable::cast(object.get()) != nullptr;
    object->clearModified();
    const AcDbObjectId id = db_.addObject(std::move(object), owner, record.handle);
    db_.linkToOwner(id);
    record.objectId = id.asOldId();
    if (!entries.empty()) pendingEntries_.emplace(id.asOldId(), std::move(entries));
    if (type == "TABLE") {
      currentTable_ = id;
      const DxfToken* tableName = groups.First(2);
      if (tableName && tableName->trimmed() == "LAYER" && db_.layerTableId().isNull()) {
        db_.setLayerTableId(id);
      }
    }
    if (isTable) db_.setBlockTable(id);
    if (isInsert) inserts_.push_back({owner, block, record.line});
    if (IsMainEntityRecord(record)) lastInsert_ = isInsert ? id : AcDbObjectId::kNull;
    if (record.section == Section::Objects && type == "DICTIONARY" && record.owner == 0 &&
        db_.namedObjectsDictionaryId().isNull()) {
      db_.setNamedObjectsDictionaryId(id);
    }
    return true;
  }

  // Reads a record, or lets it wait for its owner, which comes later in the file; once a
  // record is read, those that waited for it follow (each record is read once at most).
  void Read(size_t first) {
    std::vector<size_t> work{first};
    while (!work.empty()) {
      const size_t index = work.back();
      work.pop_back();
      const Record& record = doc_.records()[index];
      if (!ReadRecord(index)) {
        waiting_[record.owner].push_back(index);
        continue;
      }
      const auto waiters = waiting_.find(record.handle);
      if (record.handle == 0 || record.objectId == 0 || waiters == waiting_.end()) continue;
      work.insert(work.end(), waiters->second.begin(), waiters->second.end());
      waiting_.erase(waiters);
    }
  }

  // What still waits names an owner that never became an object, or owners in a circle.
  void RejectWaiting() const {
    if (waiting_.empty()) return;
    const auto& [owner, indexes] = *waiting_.begin();
    const Record& record = doc_.records()[indexes.front()];
    const Record* ownerRecord = RecordOfHandle(owner);
    const bool waitsItself = ownerRecord && ownerRecord->objectId == 0 && ownerRecord->owner != 0 &&
                             waiting_.count(ownerRecord->owner) != 0;
    throw DxfError(record.line, "Handle " + FormatHandle(owner) +
                                    (waitsItself ? " (Besitzer) bildet einen Kreis"
                                                 : " (Besitzer) ist kein Objekt"));
  }

  void ResolveDictionaries() {
    for (auto& [dictionaryId, refs] : pendingEntries_) {
      std::vector<AcDbDictionary::Entry> entries;
      for (const DictionaryEntryRef& ref : refs) {
        const AcDbObjectId id = IdOfHandle(ref.handle);
        if (id.isNull()) {
          throw DxfError(ref.line, "Handle " + FormatHandle(ref.handle) + " (Eintrag " +
                                       Printable(ref.name) + ") verweist auf kein Objekt");
        }
        entries.emplace_back(ref.name, id);
      }
      FillObject(AcDbObjectId::fromOldId(dictionaryId), [&](AcDbObject& object) {
        ObjectLoader::SetEntries(*AcDbDictionary::cast(&object), std::move(entries));
      });
    }
  }

  // A block that inserts itself, directly or through other blocks, cannot be drawn.
  void RejectSelfInsertion() const {
    std::map<AcDbObjectId, std::vector<const InsertRef*>> edges;
    for (const InsertRef& ref : inserts_) edges[ref.ownerBlock].push_back(&ref);
    std::map<AcDbObjectId, int> state;  // 1 on the current path, 2 done
    for (const auto& [block, unused] : edges) Visit(block, edges, state);
  }

  void Visit(AcDbObjectId block, const std::map<AcDbObjectId, std::vector<const InsertRef*>>& edges,
             std::map<AcDbObjectId, int>& state) const {
    // An explicit stack: nesting depth comes from the file and must not exhaust ours.
    std::vector<std::pair<AcDbObjectId, size_t>> stack{{block, 0}};
    if (state[block] != 0) return;
    state[block] = 1;
    while (!stack.empty()) {
      auto& [current, next] = stack.back();
      const auto found = edges.find(current);
      if (found == edges.end() || next >= found->second.size()) {
        state[current] = 2;
        stack.pop_back();
        continue;
      }
      const InsertRef* ref = found->second[next++];
      const int seen = state[ref->block];
      if (seen == 1) throw DxfError(ref->line, "Block " + BlockName(ref->block) + " fügt sich selbst ein");
      if (seen == 0) {
        state[ref->block] = 1;
        stack.emplace_back(ref->block, 0);
      }
    }
  }

  std::string BlockName(AcDbObjectId id) const {
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) return "?";
    std::string name = "\"" + Printable(record->name()) + "\"";
    record->close();
    return name;
  }

  // $CLAYER of the header, which the document kept as written; "0" when it is missing.
  void ReadCurrentLayer() {
    const std::string name = loader_.Text(doc_.currentLayer());
    if (!name.empty()) db_.setClayerAsRead(name);
  }

  void FinishHandles() {
    const uint64_t highest = handles_.empty() ? 0 : handles_.back().first;
    db_.setHandseed(std::max(doc_.handseed(), highest + 1));
    drawing_.loadedHandseed_ = db_.handseed();
    IndexRecordsById();
    std::sort(drawing_.sequenceEnds_.begin(), drawing_.sequenceEnds_.end());
  }

  // The objects read have the ids made while reading, one range: a table by id, each entry
  // the object's first record (that of a block record is its BLOCK_RECORD).
  void IndexRecordsById() {
    const std::vector<Record>& records = doc_.records();
    uint32_t first = UINT32_MAX, last = 0;
    for (const Record& record : records) {
      if (record.objectId == 0) continue;
      first = std::min(first, record.objectId);
      last = std::max(last, record.objectId);
    }
    if (first > last) return;
    drawing_.firstLoadedId_ = first;
    auto& index = drawing_.recordOfId_;
    index.assign(size_t{last - first} + 1, Drawing::kNoRecord);
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].objectId == 0) continue;
      uint32_t& entry = index[records[i].objectId - first];
      if (entry == Drawing::kNoRecord) entry = static_cast<uint32_t>(i);
    }
  }

  Drawing& drawing_;
  Document& doc_;
  AcDbDatabase& db_;
  ObjectLoader loader_;
  ObjectMaker& made_;
  RecordGroups groups_;  // of the record being read; one buffer for all
  std::vector<HandleEntry> handles_;  // sorted
  mutable uint64_t lastHandle_ = 0;  // the handle last looked up, and its record
  mutable const Record* lastRecord_ = nullptr;
  uint64_t standardDictionary_ = 0;
  uint64_t bomStandard_ = 0;
  AcDbObjectId currentTable_;
  AcDbObjectId currentBlock_;
  AcDbObjectId lastInsert_;
  std::map<uint32_t, std::vector<DictionaryEntryRef>> pendingEntries_;
  std::unordered_map<std::string, AcDbObjectId> blocksByName_;
  std::map<uint64_t, std::vector<size_t>> waiting_;  // records by the owner they wait for
  std::vector<InsertRef> inserts_;
};

Drawing::Drawing(Document document, TextCodec codec)
    : document_(std::move(document)),
      codec_(std::move(codec)),
      ownedDatabase_(std::make_unique<AcDbDatabase>(false)),
      database_(ownedDatabase_.get()) {}

Drawing::~Drawing() = default;

size_t Drawing::RecordOf(AcDbObjectId id) const {
  const uint32_t raw = id.asOldId();
  if (raw < firstLoadedId_ || raw - firstLoadedId_ >= recordOfId_.size()) return std::string::npos;
  const uint32_t record = recordOfId_[raw - firstLoadedId_];
  return record == kNoRecord ? std::string::npos : record;
}

bool Drawing::IsLoaded(AcDbObjectId id) const { return RecordOf(id) != std::string::npos; }

bool Drawing::HasSequenceEnd(AcDbObjectId reference) const {
  return std::binary_search(sequenceEnds_.begin(), sequenceEnds_.end(), reference.asOldId());
}

uint64_t Drawing::ExtraHandle(AcDbObjectId id, int slot) const {
  const auto key = std::make_pair(id.asOldId(), slot);
  const auto found = extraHandles_.find(key);
  if (found != extraHandles_.end()) {
    // After an undo the seed may lie below a handle given out here, and a later object may
    // have taken it: then this record needs a new one.
    const uint64_t kept = found->second;
    if (database_->objectIdOfHandle(kept).isNull()) {
      database_->setHandseed(kept + 1);
      return kept;
    }
    extraHandles_.erase(found);
  }
  const uint64_t handle = database_->handseed();
  database_->setHandseed(handle + 1);
  extraHandles_.emplace(key, handle);
  return handle;
}

namespace {

std::unique_ptr<Drawing> ReadAsIs(std::shared_ptr<const std::string> text, const std::string& path) {
  ObjectMaker made;
  Document document = Document::Parse(std::move(text), made);
  TextCodec codec = TextCodec::ForDrawing(document.acadVersion(), document.dwgCodePage());
  std::unique_ptr<Drawing> drawing = DrawingReader::NewDrawing(std::move(document), std::move(codec));
  DrawingReader(*drawing, made).Run();
  drawing->database()->setFilename(path);
  return drawing;
}

}  // namespace

// A file of the form the writer writes (ASCII, R2000 to R2018, sound) is read as it is.
// Any other is read through a rebuilt text; if that fails too, the first reason counts.
ReadResult ReadDrawing(std::string text, const std::string& path, ReadMode mode) {
  ReadResult result;
  try {
    const auto file = std::make_shared<const std::string>(std::move(text));
    const bool binary = IsBinaryDxf(*file);
    const auto readable = binary ? std::make_shared<const std::string>(BinaryDxfToText(*file)) : file;
    std::optional<DxfError> first;
    if (HasWritableHeader(*readable)) {
      try {
        std::unique_ptr<Drawing> drawing = ReadAsIs(readable, path);
        DrawingReader::NoteRead(*drawing, binary, binary ? file : nullptr, {});
        result.drawing = std::move(drawing);
        return result;
      } catch (const DxfError& error) {
        first = error;
      }
    }
    RebuildReport report;
    auto rebuilt = std::make_shared<const std::string>(RebuildDrawingText(
        *readable, mode == ReadMode::Recover ? RebuildMode::Recover : RebuildMode::Open, report));
    std::unique_ptr<Drawing> drawing;
    try {
      drawing = ReadAsIs(std::move(rebuilt), path);
    } catch (const DxfError&) {
      if (first) throw *first;
      throw;
    }
    DrawingReader::NoteRead(*drawing, true, file, std::move(report));
    result.drawing = std::move(drawing);
  } catch (const DxfError& error) {
    result.line = error.line();
    result.reason = error.what();
  } catch (const std::bad_alloc&) {
    result.reason = "nicht genug Speicher";
  }
  return result;
}

bool Drawing::WritesOriginal() const {
  return rebuilt_ && repairs_.empty() && database_->changeCount() == loadedChangeCount_;
}

std::string Drawing::savedFormat() const {
  if (!rebuilt_ || WritesOriginal()) return std::string();
  const std::string& version = document_.acadVersion();
  if (version == "AC1015") return "R2000";
  if (version == "AC1018") return "R2004";
  if (version == "AC1021") return "R2007";
  if (version == "AC1024") return "R2010";
  if (version == "AC1027") return "R2013";
  return "R2018";
}

void Drawing::Write(DxfOutput& out) const {
  if (WritesOriginal()) {
    out.Write(*original_);
    return;
  }
  WriteChanges(out);
}

}  // namespace dxf
