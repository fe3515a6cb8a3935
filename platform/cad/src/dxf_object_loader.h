#pragma once
// Fills database objects from the groups of their DXF records, and tells which groups of
// a record hold which of an object's values. Shared by the drawing reader and writer.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/db.h"
#include "cad/dbdict.h"
#include "cad/dbentities.h"
#include "cad/dblayer.h"
#include "cad/dxf/document.h"
#include "cad/dxf/text_codec.h"
#include "cad/dxf/tokenizer.h"

namespace dxf {

// The groups of one record, read once. Read() replaces them with another record's and keeps
// the storage, so that a reader going through many records allocates nothing per record.
class RecordGroups {
 public:
  RecordGroups() = default;
  RecordGroups(std::string_view recordText, int firstLine) { Read(recordText, firstLine); }
  void Read(std::string_view recordText, int firstLine);
  // The same from groups read elsewhere: Clear, Add each group (the 0 group first), Finish.
  void Clear() { tokens_.clear(); }
  void Add(const DxfToken& token) { tokens_.push_back(token); }
  void Finish();
  const std::vector<DxfToken>& all() const { return tokens_; }
  // Groups that belong to the record's own values: before an embedded object (101) and
  // before extended data (codes from 1000 on).
  size_t ownEnd() const { return ownEnd_; }
  // The first own group with `code`, or null.
  const DxfToken* First(int code) const;
  // Index of the first group after the subclass marker `marker` (npos without it).
  size_t After(int code, std::string_view value) const;

 private:
  // Most questions are for the few codes below this; their first own groups are found once.
  static constexpr int kIndexedCodes = 100;
  std::vector<DxfToken> tokens_;
  size_t ownEnd_ = 0;
  std::array<uint32_t, kIndexedCodes> first_{};  // index into tokens_; 0 for none
};

// A dictionary entry as read: its name, the handle it names, and the line of that handle.
struct DictionaryEntryRef {
  std::string name;
  uint64_t handle = 0;
  int line = 0;
};

// Records that belong to the entity before them: a block reference's attributes and SEQEND,
// a polyline's vertices and SEQEND.
bool IsChildEntity(std::string_view type);
// Records of BLOCKS and ENTITIES that are entities of their own (no child, no BLOCK, ENDBLK
// or structure); a child belongs to the last of them before it.
bool IsMainEntityRecord(const Record& record);

// Records that only frame the file's parts: SECTION, ENDSEC, ENDTAB, EOF.
bool IsStructure(std::string_view type);
// A new entity of the class for a record of BLOCKS or ENTITIES of this type (an INSERT with
// rows or columns is an AcDbMInsertBlock); AcDbUnmodeledEntity for a type not modelled.
// Throws DxfError for an INSERT whose 70 or 71 is no number.
std::unique_ptr<AcDbObject> NewEntity(std::string_view type, const RecordGroups& groups);
// A new record of a symbol table (not the TABLE itself) of this type.
std::unique_ptr<AcDbObject> NewTableRecord(std::string_view type);
// A new object of OBJECTS of this type, of its plain class: the BOM standard and its
// dictionary, which the reader knows by their handles, have classes of their own.
std::unique_ptr<AcDbObject> NewPlainObject(std::string_view type);

// The real number of a group, or a DxfError naming the group's value line.
double RealOf(const DxfToken& token);
int64_t IntegerOf(const DxfToken& token);
// True for the codes of extended data (1000 to 1071), which follow a record's own groups.
bool IsExtendedDataCode(int code);
// True for codes whose values are texts (decoded from the file's encoding).
bool IsTextCode(int code);

class ObjectLoader {
 public:
  explicit ObjectLoader(const TextCodec& codec) : codec_(codec) {}

  std::string Text(const DxfToken& token) const { return codec_.Decode(token.value); }
  std::string Text(std::string_view bytes) const { return codec_.Decode(bytes); }
  // Fills `object` from `groups` for its class. Values the class does not hold are left to
  // the record. Dictionary entries are returned, to be resolved once every object exists.
  void Fill(AcDbObject& object, const RecordGroups& groups,
            std::vector<DictionaryEntryRef>& entries) const;
  static void SetEntries(AcDbDictionary& dictionary, std::vector<AcDbDictionary::Entry> entries);
  static void SetType(AcDbObject& object, std::string_view type);
  // Where the data of an XRECORD starts: after its marker and its cloning flag (280).
  static size_t XrecordDataStart(const RecordGroups& groups);

 private:
  void FillEntity(AcDbEntity& entity, const RecordGroups& groups) const;
  void FillNonEntity(AcDbObject& object, const RecordGroups& groups,
                     std::vector<DictionaryEntryRef>& entries) const;
  void FillText(AcDbText& text, const RecordGroups& groups) const;
  void FillXrecord(AcDbXrecord& xrecord, const RecordGroups& groups) const;
  void FillLayer(AcDbLayerTableRecord& layer, const RecordGroups& groups) const;
  void FillShape(AcDbObject& object, const RecordGroups& groups) const;
  const TextCodec& codec_;
};

}  // namespace dxf
