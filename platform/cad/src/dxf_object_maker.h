#pragma once
// Makes the objects of a drawing's records while the document is parsed, from the groups the
// parser has just read, so that the drawing reader need not read those records again.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/db.h"
#include "cad/dxf/document.h"
#include "cad/dxf/text_codec.h"
#include "dxf_object_loader.h"

namespace dxf {

// Makes the objects of TABLES, BLOCKS, ENTITIES and OBJECTS (not TABLE, BLOCK, ENDBLK,
// SEQEND, VERTEX or the structure) and fills them; OBJECTS' of their plain classes (the
// reader makes the BOM standard's two objects itself); what needs the whole file (owners, handles, blocks by
// name) is left to the reader, which adds these objects in the order it always did. A record
// for which anything here fails, and every record of another kind, is left to the reader as
// well: it reads the record's text and reports the fault where and as it always did.
// Nothing is made before the header has told the drawing's encoding.
class ObjectMaker final : public RecordSink {
 public:
  ObjectMaker() = default;
  ObjectMaker(const ObjectMaker&) = delete;
  ObjectMaker& operator=(const ObjectMaker&) = delete;

  void HeaderRead(std::string_view acadVersion, std::string_view dwgCodePage) override;
  void RecordBegins(std::string_view type, Section section) override;
  void Group(const DxfToken& token) override {
    if (wanted_) groups_.Add(token);
  }
  void RecordRead(size_t index, const Record& record) override;

  // Whether an object was made from record `index` and not taken yet.
  bool Has(size_t index) const { return index < objects_.size() && objects_[index] != nullptr; }
  // The object made from record `index`, handed over once; null if none was made.
  std::unique_ptr<AcDbObject> Take(size_t index) {
    return index < objects_.size() ? std::move(objects_[index]) : nullptr;
  }
  // Whether the entity made from record `index` says it is in paper space (its 67 is 1).
  bool OnPaper(size_t index) const;
  // The decoded name of the block that the INSERT of record `index` names; null when the
  // record is no INSERT (its object no block reference).
  const std::string* InsertedName(size_t index) const;
  // The entries of the dictionary made from record `index`, handed over once.
  std::vector<DictionaryEntryRef> TakeEntries(size_t index);
  // Frees what is left: objects never taken (their records wait for an owner) and the tables.
  void Release();

 private:
  void Make(size_t index, const Record& record);

  std::optional<TextCodec> codec_;
  std::optional<ObjectLoader> loader_;  // reads with codec_
  RecordGroups groups_;                 // of the record being read
  bool wanted_ = false;                 // whether its object is made here
  std::vector<std::unique_ptr<AcDbObject>> objects_;        // by record
  std::vector<size_t> paperRecords_;                        // rising
  std::vector<std::pair<size_t, std::string>> insertNames_;  // by rising record
  std::vector<std::pair<size_t, std::vector<DictionaryEntryRef>>> entries_;  // by rising record
};

}  // namespace dxf
