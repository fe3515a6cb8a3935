// Writes a drawing: walks the records of the file it was read from, copies those of
// unchanged objects, rebuilds those of changed objects group by group, leaves out erased
// ones, and adds the records of new objects where DXF keeps them.

#include <algorithm>
#include <functional>
#include <iterator>
#include <numbers>

#include "cad/dbdict.h"
#include "cad/dbentities.h"
#include "cad/dblayer.h"
#include "cad/dbopened.h"
#include "cad/dxf/drawing.h"
#include "cad/dxf/record_editor.h"
#include "cad/dxf/text_format.h"
#include "dxf_object_loader.h"
#include "os/text.h"

namespace dxf {
namespace {

// Each slot forms a key with an object id in Drawing::ExtraHandle, for records that need a handle
// but have no object of their own. Slots 0 and 1 go with a block record, 2 with a block reference,
// 3 with the block table. The drawing keeps these keys, so the same record asks for the same
// handle when it is reserved, when it is written and in a later save.
enum ExtraSlot { kBlockBegin = 0, kBlockEnd = 1, kSequenceEnd = 2, kPartReferenceAppId = 3 };

// An object opened for read (erased ones too) for the length of a scope.
struct ReadOpen : AcDbOpened<AcDbObject> {
  // The last argument lets erased objects open too, so a caller that must leave them out has to
  // test isErased() itself.
  explicit ReadOpen(AcDbObjectId id) : AcDbOpened(id, AcDb::kForRead, true) {}
};

// Entities of these two blocks go into the ENTITIES section, those of other blocks before their
// ENDBLK. The whole name must match: "*model_space" counts, "*Paper_Space0" does not.
bool IsLayoutBlockName(const std::string& name) {
  return os::EqualsNoCase(name, "*Model_Space") || os::EqualsNoCase(name, "*Paper_Space");
}

// Index of the first group that no longer belongs to the object itself: a 101 or the extended data
// from 1000 on. Patches search before it and insert at it, so a 10 or 40 that follows a 101 is not
// taken for the object's own. The scan starts at 1 because group 0 holds the record type.
size_t OwnEnd(const RecordEditor& editor) {
  const auto& groups = editor.groups();
  for (size_t i = 1; i < groups.size(); ++i) {
    if (groups[i].code == 101 || groups[i].code >= 1000) return i;
  }
  return groups.size();
}

// A missing code also ends as npos, because npos is the largest size_t and so not below the limit.
size_t FindBefore(const RecordEditor& editor, int code, size_t limit) {
  const size_t index = editor.Find(code, 1);
  return index < limit ? index : std::string::npos;
}

// Passes the writer's bytes on, joining spans of the document's text that follow each other
// (the records of unchanged objects) into one write: a drawing saved with few changes goes
// out in a few large writes straight from the text it was read from. Bytes from elsewhere
// (changed and new records) are passed on at once, as they may not outlive the call.
class JoiningOutput : public DxfOutput {
 public:
  // The text must outlive this object, as pending_ points into it until the next flush.
  JoiningOutput(std::string_view text, DxfOutput& out) : text_(text), out_(out) {}
  JoiningOutput(const JoiningOutput&) = delete;
  JoiningOutput& operator=(const JoiningOutput&) = delete;
  ~JoiningOutput() override = default;

  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;
    // std::less_equal orders pointers even when they belong to different buffers, where the
    // built-in <= gives no defined answer.
    const bool inText = std::less_equal<const char*>()(text_.data(), bytes.data()) &&
                        std::less_equal<const char*>()(bytes.data() + bytes.size(), text_.data() + text_.size());
    // Two spans [0, 100) and [100, 250) of the text become one write of 250 bytes. The inText test
    // comes first so that a foreign buffer that happens to start where the pending span ends is
    // not joined to it.
    if (inText && pending_.data() + pending_.size() == bytes.data()) {
      pending_ = std::string_view(pending_.data(), pending_.size() + bytes.size());
      return;
    }
    // What is pending comes earlier in the output, so it must go out before bytes that do not
    // continue it.
    Flush();
    if (inText) {
      pending_ = bytes;
    } else {
      out_.Write(bytes);
    }
  }
  // The destructor does not flush, so the last span reaches the output only through an explicit
  // call at the end of the walk.
  void Flush() {
    if (!pending_.empty()) out_.Write(pending_);
    pending_ = {};
  }

 private:
  std::string_view text_;
  DxfOutput& out_;
  std::string_view pending_;
};

}  // namespace

class DrawingWriter {
 public:
  DrawingWriter(const Drawing& drawing, DxfOutput& out)
      : drawing_(drawing),
        doc_(drawing.document_),
        db_(*drawing.database_),
        codec_(drawing.codec_),
        style_(doc_.style()),
        out_(doc_.text(), out) {}

  void Run() {
    if (db_.changeCount() == drawing_.loadedChangeCount_) {
      WriteUnchanged();
      return;
    }
    ReserveHandles();
    out_.Write(doc_.prefix());
    const std::vector<Record>& records = doc_.records();
    for (size_t i = 0; i < records.size(); ++i) {
      BeforeRecord(records[i]);
      WriteRecord(i);
    }
    out_.Write(doc_.tail());
    out_.Flush();
  }

 private:
  // ---- values as they go into the file ----

  // File text of a value: encoded, without line breaks (they would end the group), bounded.
  std::string FileText(const std::string& utf8) const { return OneLine(codec_.Encode(utf8)); }

  // The bound counts encoded bytes, which is why FileText encodes first and cuts afterwards.
  static std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() <= kMaxValueLength) return text;
    size_t cut = kMaxValueLength;  // not inside a UTF-8 sequence
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // The byte at cut is the first one dropped. If it continues a sequence, cut has moved back to
    // the lead byte, so the whole character goes: a three-byte character that starts one byte
    // before the limit is removed entirely, leaving limit - 1 bytes.
    text.resize(cut);
    return text;
  }

  // Sets the first own group with this code. A missing group is added only for a value that is not
  // empty, so an optional text left empty does not appear in the file.
  void PatchText(RecordEditor& editor, int code, const std::string& value) const {
    const size_t limit = OwnEnd(editor);
    const size_t index = FindBefore(editor, code, limit);
    if (index == std::string::npos) {
      if (!value.empty()) editor.Insert(limit, code, FileText(value));
      return;
    }
    // Compared after decoding, so an unchanged value keeps its bytes even where Encode would spell
    // the same text differently.
    if (codec_.Decode(editor.groups()[index].value) != value) editor.SetValue(index, FileText(value));
  }

  // A missing group counts as 0 and is added only for another value. An existing one is compared
  // as a number, so "1.50" stays as written while the value is 1.5.
  void PatchReal(RecordEditor& editor, int code, double value) const {
    const size_t limit = OwnEnd(editor);
    const size_t index = FindBefore(editor, code, limit);
    if (index == std::string::npos) {
      if (value != 0) editor.Insert(limit, code, FormatReal(value));
      return;
    }
    if (ParseReal(editor.groups()[index].value) != value) editor.SetValue(index, FormatReal(value));
  }

  void PatchPoint(RecordEditor& editor, int code, const double (&point)[3]) const {
    // The axes of a point lie ten codes apart: for code 10 these are 10, 20 and 30.
    for (int axis = 0; axis < 3; ++axis) PatchReal(editor, code + 10 * axis, point[axis]);
  }

  // Unlike PatchText and PatchReal, this adds a missing group even when the value is 0; a caller
  // that wants it left out must decide that beforehand.
  void PatchInteger(RecordEditor& editor, int code, int64_t value) const {
    const size_t limit = OwnEnd(editor);
    const size_t index = FindBefore(editor, code, limit);
    if (index == std::string::npos) {
      editor.Insert(limit, code, std::to_string(value));
      return;
    }
    if (ParseInteger(editor.groups()[index].value) != value) {
      editor.SetValue(index, std::to_string(value));
    }
  }

  // Empty for an id that does not open or is not a symbol table record. AppendEntityHeader relies
  // on this when the owner is a block reference and not a block.
  std::string NameOf(AcDbObjectId id) const {
    ReadOpen open(id);
    const auto* record = AcDbSymbolTableRecord::cast(open.get());
    return record ? record->name() : std::string();
  }

  static std::string HandleOf(AcDbObjectId id) { return FormatHandle(id.handle()); }

  // ---- changed objects ----

  void PatchEntity(RecordEditor& editor, const AcDbEntity& entity) const {
    PatchText(editor, 8, entity.layer());
    // Attributes and attribute definitions pass this cast too, so they share position, height and
    // text and then add their own groups. Entities that are neither text nor block reference have
    // only their layer compared here.
    if (const auto* text = AcDbText::cast(&entity)) {
      PatchPoint(editor, 10, text->position);
      PatchReal(editor, 40, text->height);
      PatchText(editor, 1, text->text());
      if (const auto* attribute = AcDbAttribute::cast(text)) PatchText(editor, 2, attribute->tagName());
      if (const auto* definition = AcDbAttributeDefinition::cast(text)) {
        PatchText(editor, 2, definition->tagName());
        PatchText(editor, 3, definition->prompt());
      }
    } else if (const auto* reference = AcDbBlockReference::cast(&entity)) {
      PatchText(editor, 2, NameOf(reference->blockTableRecord()));
      PatchPoint(editor, 10, reference->position);
      PatchAttributesFollow(editor, *reference);
      PatchPartReferenceLink(editor, *reference);
    }
  }

  // The link of a part reference: the handle in its extended data of the application, or
  // that data appended when the record has none (extended data ends a record).
  void PatchPartReferenceLink(RecordEditor& editor, const AcDbBlockReference& reference) const {
    const auto& groups = editor.groups();
    bool inApp = false;
    // Starts where the object's own groups end, since a 1001 opens the data of one application and
    // the 1005 sought counts only while inApp is set.
    for (size_t i = OwnEnd(editor); i < groups.size(); ++i) {
      if (groups[i].code == 1001) {
        inApp = TrimBlanks(groups[i].value) == AcDbBlockReference::kPartReferenceApp;
      } else if (inApp && groups[i].code == 1005) {
        // A row handle of 0 leaves the stored link as it is; it is neither cleared nor
        // overwritten.
        if (ParseHandle(groups[i].value) != reference.bomRowHandle() && reference.bomRowHandle() != 0) {
          editor.SetValue(i, FormatHandle(reference.bomRowHandle()));
        }
        return;
      }
    }
    AppendPartReferenceLink(editor, reference);
  }

  static void AppendPartReferenceLink(RecordEditor& editor, const AcDbBlockReference& reference) {
    if (reference.bomRowHandle() == 0) return;
    editor.Append(1001, AcDbBlockReference::kPartReferenceApp);
    editor.Append(1005, FormatHandle(reference.bomRowHandle()));
  }

  // Keeps group 66, which announces the ATTRIB records after an INSERT, in step with the attribute
  // list. An existing group is set to 1 or 0; a missing one is added only when attributes follow.
  void PatchAttributesFollow(RecordEditor& editor, const AcDbBlockReference& reference) const {
    const bool follow = !reference.attributeIds().empty();
    const size_t index = FindBefore(editor, 66, OwnEnd(editor));
    if (index != std::string::npos) {
      PatchInteger(editor, 66, follow ? 1 : 0);
      return;
    }
    if (!follow) return;
    size_t marker = editor.Find(100, 1);
    while (marker != std::string::npos && TrimBlanks(editor.groups()[marker].value) != "AcDbBlockReference") {
      marker = editor.Find(100, marker + 1);
    }
    // The group belongs directly behind its subclass marker. Without an AcDbBlockReference marker,
    // as in a record marked AcDbMInsertBlock, it goes to the end of the object's own groups.
    editor.Insert(marker == std::string::npos ? OwnEnd(editor) : marker + 1, 66, "1");
  }

  void PatchBlockRecord(RecordEditor& editor, const Record& record,
                        const AcDbBlockTableRecord& block) const {
    PatchText(editor, 2, block.name());
    // One block record object stands behind both its BLOCK_RECORD and its BLOCK record, so this
    // runs for each of them. The name in 3 and the flags in 70 are brought up to date in BLOCK
    // alone.
    if (record.type() != "BLOCK") return;
    PatchText(editor, 3, block.name());
    const size_t index = FindBefore(editor, 70, OwnEnd(editor));
    const int64_t flags = index == std::string::npos
                              ? 0
                              : ParseInteger(editor.groups()[index].value).value_or(0);
    const bool anonymous = block.isAnonymous() && !IsLayoutBlockName(block.name());
    // Only bit 1 follows the object: flags 2 become 3 for an anonymous block, and 3 become 2 for a
    // named one. The two layout blocks never get the bit, although their names start with an
    // asterisk.
    PatchInteger(editor, 70, anonymous ? (flags | 1) : (flags & ~int64_t{1}));
  }

  // The colour's sign says whether the layer is on; the other bits of 70 stay as read.
  void PatchLayer(RecordEditor& editor, const AcDbLayerTableRecord& layer) const {
    PatchText(editor, 2, layer.name());
    const size_t index = FindBefore(editor, 70, OwnEnd(editor));
    int64_t flags = index == std::string::npos
                        ? 0
                        : ParseInteger(editor.groups()[index].value).value_or(0);
    // Bit 1 stands for frozen and bit 4 for locked: flags 64 on a layer that is both become 64 + 1
    // + 4 = 69.
    flags = layer.isFrozen() ? (flags | 1) : (flags & ~int64_t{1});
    flags = layer.isLocked() ? (flags | 4) : (flags & ~int64_t{4});
    PatchInteger(editor, 70, flags);
    // A layer of colour 3 is written as 3 when on and as -3 when off.
    PatchInteger(editor, 62, layer.isOff() ? -layer.color() : layer.color());
  }

  // Cuts the record at its first entry and writes the entries anew in the dictionary's order,
  // followed by the groups that were no entries. It also fills a new record that has no entries
  // yet: then nothing is cut and they are appended at the end.
  void RebuildDictionary(RecordEditor& editor, const AcDbDictionary& dictionary) const {
    auto& groups = editor.groups();
    size_t first = editor.Find(3, 1);
    if (first == std::string::npos) first = groups.size();
    // Entries as read, to keep the text of those that did not change.
    std::vector<std::pair<EditableGroup, EditableGroup>> old;
    std::vector<EditableGroup> others;
    for (size_t i = first; i < groups.size(); ++i) {
      // An entry is a name in 3 directly followed by its handle in 350 or 360. Anything else from
      // here on, such as extended data, is kept and put back behind the entries.
      if (groups[i].code == 3 && i + 1 < groups.size() &&
          (groups[i + 1].code == 350 || groups[i + 1].code == 360)) {
        old.emplace_back(groups[i], groups[i + 1]);
        ++i;
      } else {
        others.push_back(groups[i]);
      }
    }
    // New entries take the pointer code of the first existing one, so a record does not mix 350
    // and 360 through an edit. Only a dictionary without entries falls back on its hard owner
    // setting.
    const int pointerCode = !old.empty() ? old.front().second.code
                                         : (dictionary.isHardOwner() ? 360 : 350);
    groups.resize(first);
    const auto& entries = dictionary.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string handle = HandleOf(entries[i].second);
      // Matched by position: after the first entry is removed, the others no longer line up with
      // the old ones and are formatted anew, with the same names and handles.
      if (i < old.size() && codec_.Decode(old[i].first.value) == entries[i].first &&
          ParseHandle(old[i].second.value) == entries[i].second.handle()) {
        groups.push_back(old[i].first);
        groups.push_back(old[i].second);
        continue;
      }
      editor.Append(3, FileText(entries[i].first));
      editor.Append(pointerCode, handle);
    }
    for (EditableGroup& group : others) groups.push_back(std::move(group));
  }

  void RebuildXrecord(RecordEditor& editor, const AcDbXrecord& xrecord) const {
    auto& groups = editor.groups();
    size_t start = std::string::npos;
    for (size_t i = 1; i < groups.size(); ++i) {
      if (groups[i].code == 100 && TrimBlanks(groups[i].value) == "AcDbXrecord") {
        start = i + 1;
        break;
      }
    }
    if (start == std::string::npos) {
      editor.Append(100, "AcDbXrecord");
      start = groups.size();
    }
    if (start < groups.size() && groups[start].code == 280) ++start;
    // The data runs up to the extended data, which stays after it as it was.
    size_t end = start;
    while (end < groups.size() && !IsExtendedDataCode(groups[end].code)) ++end;
    std::vector<EditableGroup> old(std::make_move_iterator(groups.begin() + static_cast<long>(start)),
                                   std::make_move_iterator(groups.begin() + static_cast<long>(end)));
    std::vector<EditableGroup> extended(std::make_move_iterator(groups.begin() + static_cast<long>(end)),
                                        std::make_move_iterator(groups.end()));
    groups.resize(start);
    const std::vector<DxfGroup>& data = xrecord.data();
    for (size_t i = 0; i < data.size(); ++i) {
      if (i < old.size() && old[i].code == data[i].code && HoldsData(old[i], data[i].value)) {
        groups.push_back(std::move(old[i]));
        continue;
      }
      editor.Append(data[i].code,
                    IsTextCode(data[i].code) ? FileText(data[i].value) : OneLine(data[i].value));
    }
    for (EditableGroup& group : extended) groups.push_back(std::move(group));
  }

  // Whether the group, read as XRECORD data is read, gives `value`.
  bool HoldsData(const EditableGroup& group, const std::string& value) const {
    return IsTextCode(group.code) ? codec_.DecodesTo(group.value, value) : TrimBlanks(group.value) == value;
  }

  void WriteChanged(const Record& record, const AcDbObject& object) const {
    RecordEditor editor(doc_.RecordText(record), record.line, style_);
    // The block and layer cases stand before the general symbol table record, whose branch updates
    // the name alone. An object of a class without a branch goes out with the groups it was read
    // with.
    if (const auto* block = AcDbBlockTableRecord::cast(&object)) {
      if (record.type() != "ENDBLK") PatchBlockRecord(editor, record, *block);
    } else if (const auto* layer = AcDbLayerTableRecord::cast(&object)) {
      PatchLayer(editor, *layer);
    } else if (const auto* symbol = AcDbSymbolTableRecord::cast(&object)) {
      PatchText(editor, 2, symbol->name());
    } else if (const auto* entity = AcDbEntity::cast(&object)) {
      PatchEntity(editor, *entity);
    } else if (const auto* dictionary = AcDbDictionary::cast(&object)) {
      RebuildDictionary(editor, *dictionary);
    } else if (const auto* xrecord = AcDbXrecord::cast(&object)) {
      RebuildXrecord(editor, *xrecord);
    }
    editor.WriteTo(out_);
  }

  // ---- new objects ----

  void AppendHeader(RecordEditor& editor, const char* type, uint64_t handle,
                    AcDbObjectId owner) const {
    editor.Append(0, type);
    editor.Append(5, FormatHandle(handle));
    editor.Append(330, HandleOf(owner));
  }

  // The owner is passed separately because a SEQEND takes its layer from the reference but is also
  // owned by that reference, not by the reference's block.
  void AppendEntityHeader(RecordEditor& editor, const char* type, uint64_t handle,
                          const AcDbEntity& entity, AcDbObjectId owner) const {
    AppendHeader(editor, type, handle, owner);
    editor.Append(100, "AcDbEntity");
    // Entities without a 67 belong to model space, so only paper space is marked. Attributes and
    // SEQENDs are owned by a reference, for which NameOf gives an empty name, and so get no 67.
    if (NameOf(owner) == "*Paper_Space") editor.Append(67, "1");
    editor.Append(8, FileText(entity.layer()));
  }

  void AppendPoint(RecordEditor& editor, int code, double x, double y, double z) const {
    editor.Append(code, FormatReal(x));
    editor.Append(code + 10, FormatReal(y));
    editor.Append(code + 20, FormatReal(z));
  }

  void AppendText(RecordEditor& editor, const AcDbText& text) const {
    editor.Append(100, "AcDbText");
    AppendPoint(editor, 10, text.position[0], text.position[1], text.position[2]);
    editor.Append(40, FormatReal(text.height));
    editor.Append(1, FileText(text.text()));
    if (const auto* attribute = AcDbAttribute::cast(&text)) {
      editor.Append(100, "AcDbAttribute");
      editor.Append(2, FileText(attribute->tagName()));
      editor.Append(70, "0");
    } else if (const auto* definition = AcDbAttributeDefinition::cast(&text)) {
      editor.Append(100, "AcDbAttributeDefinition");
      editor.Append(3, FileText(definition->prompt()));
      editor.Append(2, FileText(definition->tagName()));
      editor.Append(70, "0");
    } else {
      // In DXF a TEXT record carries the AcDbText marker twice, before and after its main groups;
      // attributes and definitions have their own marker in the second place.
      editor.Append(100, "AcDbText");
    }
  }

  void AppendShape(RecordEditor& editor, const AcDbEntity& entity) const {
    if (const auto* arc = AcDbArc::cast(&entity)) {
      editor.Append(100, "AcDbCircle");
      AppendPoint(editor, 10, arc->center().x, arc->center().y, arc->center().z);
      editor.Append(40, FormatReal(arc->radius()));
      editor.Append(100, "AcDbArc");
      // Angles are held in radians and written in degrees: pi / 2 becomes 90.
      editor.Append(50, FormatReal(arc->startAngle() * 180.0 / std::numbers::pi));
      editor.Append(51, FormatReal(arc->endAngle() * 180.0 / std::numbers::pi));
    } else if (const auto* circle = AcDbCircle::cast(&entity)) {
      editor.Append(100, "AcDbCircle");
      AppendPoint(editor, 10, circle->center().x, circle->center().y, circle->center().z);
      editor.Append(40, FormatReal(circle->radius()));
    } else if (const auto* line = AcDbLine::cast(&entity)) {
      editor.Append(100, "AcDbLine");
      AppendPoint(editor, 10, line->startPoint().x, line->startPoint().y, line->startPoint().z);
      AppendPoint(editor, 11, line->endPoint().x, line->endPoint().y, line->endPoint().z);
    }
  }

  // Unmodelled classes stand for many record types, so the name comes from the object and not from
  // its class. An array of blocks is an INSERT in DXF too; the reader tells it apart by a column
  // or row count above 1.
  static const char* DxfTypeOf(const AcDbObject& object) {
    if (const auto* entity = AcDbUnmodeledEntity::cast(&object)) return entity->dxfType().c_str();
    if (const auto* other = AcDbUnmodeledObject::cast(&object)) return other->dxfType().c_str();
    if (AcDbMInsertBlock::cast(&object)) return "INSERT";
    const char* name = object.isA()->dxfName();
    return name && *name ? name : "ACAD_PROXY_OBJECT";
  }

  // Writes the record and, for a reference with attributes, the ATTRIB records and the SEQEND that
  // must directly follow it. Attributes come back here through WriteNewObject, but are no
  // references themselves, so this goes one level deep.
  void WriteNewEntity(const AcDbEntity& entity) const {
    RecordEditor editor(style_);
    AppendEntityHeader(editor, DxfTypeOf(entity), entity.handle(), entity, entity.ownerId());
    if (const auto* text = AcDbText::cast(&entity)) {
      AppendText(editor, *text);
    } else if (const auto* reference = AcDbBlockReference::cast(&entity)) {
      editor.Append(100, AcDbMInsertBlock::cast(reference) ? "AcDbMInsertBlock" : "AcDbBlockReference");
      if (!reference->attributeIds().empty()) editor.Append(66, "1");
      editor.Append(2, FileText(NameOf(reference->blockTableRecord())));
      AppendPoint(editor, 10, reference->position[0], reference->position[1], reference->position[2]);
      if (const auto* minsert = AcDbMInsertBlock::cast(reference)) {
        editor.Append(70, std::to_string(minsert->columns));
        editor.Append(71, std::to_string(minsert->rows));
      }
      // Extended data ends a record, so the link comes after the other groups.
      AppendPartReferenceLink(editor, *reference);
    } else {
      AppendShape(editor, entity);
    }
    editor.WriteTo(out_);
    if (const auto* reference = AcDbBlockReference::cast(&entity)) {
      if (!reference->attributeIds().empty()) {
        WriteNewAttributes(*reference);
        WriteSequenceEnd(*reference);
      }
    }
  }

  void WriteNewObject(AcDbObjectId id) const {
    ReadOpen open(id);
    const AcDbObject* object = open.get();
    // Lists such as a block's entities may still name erased objects, and ReadOpen opens those as
    // well; this test keeps them out of the file.
    if (!object || object->isErased()) return;
    if (const auto* entity = AcDbEntity::cast(object)) {
      WriteNewEntity(*entity);
      return;
    }
    RecordEditor editor(style_);
    AppendHeader(editor, DxfTypeOf(*object), object->handle(), object->ownerId());
    if (const auto* dictionary = AcDbDictionary::cast(object)) {
      editor.Append(100, "AcDbDictionary");
      if (dictionary->isHardOwner()) editor.Append(280, "1");
      editor.Append(281, "1");
      RebuildDictionary(editor, *dictionary);
    } else if (const auto* xrecord = AcDbXrecord::cast(object)) {
      editor.Append(100, "AcDbXrecord");
      editor.Append(280, "1");
      RebuildXrecord(editor, *xrecord);
    }
    editor.WriteTo(out_);
  }

  void WriteNewAttributes(const AcDbBlockReference& reference) const {
    for (const AcDbObjectId id : reference.attributeIds()) {
      // Attributes that were read have their own records in the file and are written when the walk
      // reaches them; writing them here would double them.
      if (!drawing_.IsLoaded(id)) WriteNewObject(id);
    }
  }

  void WriteSequenceEnd(const AcDbBlockReference& reference) const {
    RecordEditor editor(style_);
    // The key is the one used in ReserveHandles, so this returns the handle already covered by the
    // seed in the header.
    AppendEntityHeader(editor, "SEQEND", drawing_.ExtraHandle(reference.objectId(), kSequenceEnd),
                       reference, reference.objectId());
    editor.WriteTo(out_);
  }

  void WriteNewEntitiesOf(AcDbObjectId blockId) const {
    ReadOpen open(blockId);
    const auto* block = AcDbBlockTableRecord::cast(open.get());
    if (!block) return;
    for (const AcDbObjectId id : block->entityIds()) {
      if (!drawing_.IsLoaded(id)) WriteNewObject(id);
    }
  }

  // Writes only the table entries. The matching BLOCK and ENDBLK follow in WriteNewBlocks, once
  // the walk reaches the end of the BLOCKS section.
  void WriteNewBlockRecords() const {
    for (const AcDbObjectId id : NewBlockRecords()) {
      ReadOpen open(id);
      const AcDbObject* record = open.get();
      RecordEditor editor(style_);
      AppendHeader(editor, "BLOCK_RECORD", record->handle(), record->ownerId());
      editor.Append(100, "AcDbSymbolTableRecord");
      editor.Append(100, "AcDbBlockTableRecord");
      editor.Append(2, FileText(NameOf(id)));
      editor.Append(70, "0");
      editor.Append(280, "1");
      editor.Append(281, "0");
      editor.WriteTo(out_);
    }
  }

  void WriteNewBlocks() const {
    for (const AcDbObjectId id : NewBlockRecords()) {
      const std::string name = NameOf(id);
      ReadOpen open(id);
      const auto* block = AcDbBlockTableRecord::cast(open.get());
      RecordEditor begin(style_);
      // BLOCK and ENDBLK have no objects, so their handles come from the slots of the block
      // record, which is also their owner.
      AppendHeader(begin, "BLOCK", drawing_.ExtraHandle(id, kBlockBegin), id);
      begin.Append(100, "AcDbEntity");
      begin.Append(8, "0");
      begin.Append(100, "AcDbBlockBegin");
      begin.Append(2, FileText(name));
      // Bit 1 marks an anonymous block and bit 2 one with attribute definitions: a block with both
      // gets 3.
      begin.Append(70, std::to_string((block->isAnonymous() ? 1 : 0) |
                                      (block->hasAttributeDefinitions() ? 2 : 0)));
      AppendPoint(begin, 10, 0, 0, 0);
      begin.Append(3, FileText(name));
      begin.Append(1, "");
      begin.WriteTo(out_);
      WriteNewEntitiesOf(id);
      RecordEditor end(style_);
      AppendHeader(end, "ENDBLK", drawing_.ExtraHandle(id, kBlockEnd), id);
      end.Append(100, "AcDbEntity");
      end.Append(8, "0");
      end.Append(100, "AcDbBlockEnd");
      end.WriteTo(out_);
    }
  }

  // Serves the reservation of handles, the BLOCK_RECORD table and the BLOCKS section. All three
  // must see the same blocks, or a BLOCK would lack its table entry or its reserved handles.
  std::vector<AcDbObjectId> NewBlockRecords() const {
    std::vector<AcDbObjectId> ids;
    ReadOpen open(db_.blockTableId());
    const auto* table = AcDbBlockTable::cast(open.get());
    if (!table) return ids;
    for (const AcDbObjectId id : table->recordIds()) {
      if (!drawing_.IsLoaded(id) && !id.isErased()) ids.push_back(id);
    }
    return ids;
  }

  // Objects outside blocks, tables and block references: into the OBJECTS section.
  void WriteNewObjects() const {
    for (const AcDbObjectId id : db_.objectIds()) {
      if (drawing_.IsLoaded(id)) continue;
      ReadOpen open(id);
      const AcDbObject* object = open.get();
      // Entities are written with their block or reference, and tables and their records have no
      // place in OBJECTS.
      if (!object || AcDbEntity::cast(object) || AcDbSymbolTableRecord::cast(object) ||
          AcDbSymbolTable::cast(object)) {
        continue;
      }
      WriteNewObject(id);
    }
  }

  // Nothing was changed, added or erased since the drawing was read: every record goes out
  // as it was read, as the walk below would write it, without visiting the objects. The
  // header is written as always (the seed may have risen, the current layer is written in
  // the drawing's encoding).
  void WriteUnchanged() {
    const std::string_view text = doc_.text();
    const Record& header = doc_.records()[doc_.headerRecord()];
    const size_t recordsEnd = static_cast<size_t>(doc_.tail().data() - text.data());
    out_.Write(text.substr(0, header.begin));
    WriteHeader(header);
    out_.Write(text.substr(header.end, recordsEnd - header.end));
    out_.Write(doc_.tail());
    out_.Flush();
  }

  // ---- handles for records without objects, before the header is written ----

  // One pass over the block references finds both the new SEQENDs and whether a link is
  // written; the handles are then taken in a fixed order: APPID, block records, SEQENDs.
  void ReserveHandles() {
    bool writesLink = false;
    std::vector<AcDbObjectId> sequenceEnds;
    for (const AcDbObjectId id : db_.objectIds()) {
      ReadOpen open(id);
      const auto* reference = AcDbBlockReference::cast(open.get());
      if (!reference) continue;
      writesLink = writesLink || WritesPartReferenceLink(*reference);
      if (NeedsNewSequenceEnd(*reference)) sequenceEnds.push_back(id);
    }
    needsPartReferenceApp_ = writesLink && !HasPartReferenceApp();
    // The APPID record has no object, so its handle is kept under the block table's id, which
    // serves merely as a fixed key.
    if (needsPartReferenceApp_) drawing_.ExtraHandle(db_.blockTableId(), kPartReferenceAppId);
    for (const AcDbObjectId id : NewBlockRecords()) {
      drawing_.ExtraHandle(id, kBlockBegin);
      drawing_.ExtraHandle(id, kBlockEnd);
    }
    for (const AcDbObjectId id : sequenceEnds) drawing_.ExtraHandle(id, kSequenceEnd);
  }

  // True when the writer gives this reference the link's extended data (a new or changed
  // part reference), whose application must then be registered in the APPID table.
  bool WritesPartReferenceLink(const AcDbBlockReference& reference) const {
    return !reference.isErased() && reference.bomRowHandle() != 0 &&
           (!drawing_.IsLoaded(reference.objectId()) || reference.isModified());
  }

  // Looks at the records of the file, as the application may be registered there already; a second
  // entry of the same name must not be added. Names are compared without regard to case.
  bool HasPartReferenceApp() const {
    for (const Record& record : doc_.records()) {
      if (record.type() != "APPID") continue;
      const RecordGroups groups(doc_.RecordText(record), record.line);
      const DxfToken* name = groups.First(2);
      if (name && os::EqualsNoCase(codec_.Decode(name->value), AcDbBlockReference::kPartReferenceApp)) {
        return true;
      }
    }
    return false;
  }

  void WritePartReferenceApp() const {
    RecordEditor editor(style_);
    editor.Append(0, "APPID");
    editor.Append(5, FormatHandle(drawing_.ExtraHandle(db_.blockTableId(), kPartReferenceAppId)));
    editor.Append(330, FormatHandle(appIdTableHandle_));
    editor.Append(100, "AcDbSymbolTableRecord");
    editor.Append(100, "AcDbRegAppTableRecord");
    editor.Append(2, AcDbBlockReference::kPartReferenceApp);
    editor.Append(70, "0");
    editor.WriteTo(out_);
  }

  // A reference whose new attributes have no SEQEND to go before gets its own.
  bool NeedsNewSequenceEnd(const AcDbBlockReference& reference) const {
    // A new reference needs a SEQEND as soon as it has attributes. One that was read needs it only
    // if the file has none for it and at least one attribute is new; otherwise the new ones go
    // before the existing SEQEND.
    if (!drawing_.IsLoaded(reference.objectId())) return !reference.attributeIds().empty();
    if (drawing_.HasSequenceEnd(reference.objectId())) return false;
    const auto& ids = reference.attributeIds();
    return std::any_of(ids.begin(), ids.end(), [&](AcDbObjectId id) { return !drawing_.IsLoaded(id); });
  }

  // ---- the walk ----

  void BeforeRecord(const Record& record) {
    if (record.type() == "TABLE") {
      const RecordGroups groups(doc_.RecordText(record), record.line);
      const DxfToken* name = groups.First(2);
      // ENDTAB does not say which table it ends, so the name is remembered from the TABLE record
      // until then.
      blockRecordTable_ = name && name->trimmed() == "BLOCK_RECORD";
      appIdTable_ = name && name->trimmed() == "APPID";
      const DxfToken* handle = groups.First(5);
      // Kept for the owner group of the APPID record, which is written at this table's ENDTAB.
      if (appIdTable_ && handle) appIdTableHandle_ = ParseHandle(handle->value).value_or(0);
    } else if (record.type() == "ENDTAB" && blockRecordTable_) {
      WriteNewBlockRecords();
      blockRecordTable_ = false;
    } else if (record.type() == "ENDTAB" && appIdTable_) {
      if (needsPartReferenceApp_) WritePartReferenceApp();
      appIdTable_ = false;
    } else if (record.type() == "ENDBLK" && !skipBlock_) {
      // The reader gave ENDBLK the id of the block record it closes, so the block is known without
      // looking back to its BLOCK.
      const AcDbObjectId block = AcDbObjectId::fromOldId(record.objectId);
      // New entities of the layout blocks wait for the end of the ENTITIES section; writing them
      // here as well would double them.
      if (!IsLayoutBlockName(NameOf(block))) WriteNewEntitiesOf(block);
    } else if (record.type() == "SEQEND" && !skipChildren_ && !lastInsert_.isNull()) {
      ReadOpen open(lastInsert_);
      if (const auto* reference = AcDbBlockReference::cast(open.get())) WriteNewAttributes(*reference);
    } else if (record.type() == "ENDSEC") {
      if (record.section == Section::Blocks) WriteNewBlocks();
      if (record.section == Section::Entities) {
        WriteNewEntitiesOf(db_.modelSpaceId());
        WriteNewEntitiesOf(db_.paperSpaceId());
      }
      if (record.section == Section::Objects) WriteNewObjects();
    }
  }

  // The header changes only when new objects took handles from the seed or the current
  // layer changed.
  void WriteHeader(const Record& record) const {
    RecordEditor editor(doc_.RecordText(record), record.line, style_);
    bool changed = false;
    if (db_.handseed() != drawing_.loadedHandseed_) {
      changed |= SetHeaderValue(editor, "$HANDSEED", 5, FormatHandle(db_.handseed()), true);
    }
    // A missing $CLAYER reads as "0", so it is added only for another layer. The |= still makes
    // the call when the seed has already changed the header; a short-circuiting || would skip it.
    changed |= SetHeaderValue(editor, "$CLAYER", 8, FileText(db_.clayer()), db_.clayer() != "0");
    if (changed) {
      editor.WriteTo(out_);
    } else {
      // The original bytes are passed on here and not the editor's output, so the span can be
      // joined with its neighbours.
      out_.Write(doc_.RecordText(record));
    }
  }

  // Sets the header variable `name` (its value group `code`) to `value`; a missing one is
  // appended when `addMissing`. True when the header changed.
  bool SetHeaderValue(RecordEditor& editor, const char* name, int code, const std::string& value,
                      bool addMissing) const {
    const auto& groups = editor.groups();
    for (size_t i = 1; i + 1 < groups.size(); ++i) {
      // The name in 9 and the value in the next group must both match, so a variable whose value
      // has another code is passed over.
      if (groups[i].code == 9 && TrimBlanks(groups[i].value) == name && groups[i + 1].code == code) {
        // Padding does not count as a change, so a header that differs only in blanks is copied as
        // it was.
        if (TrimBlanks(groups[i + 1].value) == TrimBlanks(value)) return false;
        editor.SetValue(i + 1, value);
        return true;
      }
    }
    if (!addMissing) return false;
    editor.Append(9, name);
    editor.Append(code, value);
    return true;
  }

  void WriteRecord(size_t index) {
    const Record& record = doc_.records()[index];
    if (index == doc_.headerRecord()) {
      WriteHeader(record);
      return;
    }
    const bool child = IsChild(record);
    const bool main = IsMainEntityRecord(record);
    // While a block is skipped everything up to and including its ENDBLK is left out. After an
    // erased entity only its child records are left out, until the next main entity resets the
    // flag.
    if (skipBlock_ || (child && skipChildren_)) {
      if (record.type() == "ENDBLK") skipBlock_ = false;
      return;
    }
    if (main) {
      skipChildren_ = false;
      lastInsert_ = AcDbObjectId::kNull;
    }
    // Records without an object, such as ENDSEC, SEQEND and VERTEX, have nothing that could have
    // changed and are copied.
    if (record.objectId == 0) {
      out_.Write(doc_.RecordText(record));
      return;
    }
    ReadOpen open(AcDbObjectId::fromOldId(record.objectId));
    const AcDbObject* object = open.get();
    if (object && object->isErased()) {
      // An erased block is met twice: its BLOCK_RECORD is simply dropped, while its BLOCK also
      // starts the skipping of the contents.
      if (record.type() == "BLOCK") skipBlock_ = true;
      if (main) skipChildren_ = true;
      return;
    }
    if (object && object->isModified()) {
      WriteChanged(record, *object);
    } else {
      out_.Write(doc_.RecordText(record));
    }
    const auto* reference = AcDbBlockReference::cast(object);
    if (!reference) return;
    // Remembered for the SEQEND that may follow, where BeforeRecord adds the new attributes.
    lastInsert_ = reference->objectId();
    // True only when the file has no SEQEND for this reference, so these attributes are not
    // written a second time in BeforeRecord.
    if (NeedsNewSequenceEnd(*reference)) {
      WriteNewAttributes(*reference);
      WriteSequenceEnd(*reference);
    }
  }

  static bool IsChild(const Record& record) {
    return (record.section == Section::Entities || record.section == Section::Blocks) &&
           IsChildEntity(record.type());
  }

  const Drawing& drawing_;
  const Document& doc_;
  AcDbDatabase& db_;
  const TextCodec& codec_;
  const Style& style_;
  // Mutable because the const methods write through it, and writing changes its pending span.
  mutable JoiningOutput out_;
  bool blockRecordTable_ = false;
  bool appIdTable_ = false;
  uint64_t appIdTableHandle_ = 0;
  bool needsPartReferenceApp_ = false;
  bool skipBlock_ = false;
  bool skipChildren_ = false;
  // The block reference whose child records may be following; null after any other main entity.
  AcDbObjectId lastInsert_;
};

// The writer holds the state of one walk, so each save makes its own.
void Drawing::WriteChanges(DxfOutput& out) const { DrawingWriter(*this, out).Run(); }

}  // namespace dxf
