#include "dxf_object_maker.h"

#include <algorithm>

#include "cad/dbentities.h"

namespace dxf {
namespace {

bool LeftToReader(std::string_view type, Section section) {
  if (section != Section::Tables && section != Section::Blocks && section != Section::Entities &&
      section != Section::Objects) {
    return true;
  }
  return IsStructure(type) || type == "TABLE" || type == "BLOCK" || type == "ENDBLK" ||
         type == "SEQEND" || type == "VERTEX";
}

}  // namespace

void ObjectMaker::HeaderRead(std::string_view acadVersion, std::string_view dwgCodePage) {
  codec_.emplace(TextCodec::ForDrawing(acadVersion, dwgCodePage));
  loader_.emplace(*codec_);
}

// The groups of a record left to the reader are not even kept.
void ObjectMaker::RecordBegins(std::string_view type, Section section) {
  wanted_ = loader_.has_value() && !LeftToReader(type, section);
}

void ObjectMaker::RecordRead(size_t index, const Record& record) {
  if (!wanted_) return;
  groups_.Finish();
  try {
    Make(index, record);
  } catch (const DxfError&) {
    // Left to the reader, which raises this in its place.
  }
  groups_.Clear();
}

// For a record that RecordBegins wanted: its section then is the one it ends in (only a
// SECTION record, never wanted, enters another).
void ObjectMaker::Make(size_t index, const Record& record) {
  const bool entity = record.section == Section::Blocks || record.section == Section::Entities;
  std::unique_ptr<AcDbObject> object =
      entity ? NewEntity(record.type(), groups_)
             : record.section == Section::Tables ? NewTableRecord(record.type()) : NewPlainObject(record.type());
  ObjectLoader::SetType(*object, record.type());
  std::vector<DictionaryEntryRef> entries;  // only dictionaries have any
  loader_->Fill(*object, groups_, entries);
  object->clearModified();
  bool paper = false;
  if (entity) {
    const DxfToken* space = groups_.First(67);
    paper = space && IntegerOf(*space) == 1;
  }
  const DxfToken* name = groups_.First(2);
  const bool insert = entity && record.type() == "INSERT";  // as NewEntity makes them
  // Nothing below throws but for memory.
  if (paper) paperRecords_.push_back(index);
  if (insert) insertNames_.emplace_back(index, name ? loader_->Text(*name) : std::string());
  if (!entries.empty()) entries_.emplace_back(index, std::move(entries));
  if (objects_.size() <= index) objects_.resize(index + 1);
  objects_[index] = std::move(object);
}

bool ObjectMaker::OnPaper(size_t index) const {
  return std::binary_search(paperRecords_.begin(), paperRecords_.end(), index);
}

const std::string* ObjectMaker::InsertedName(size_t index) const {
  const auto before = [](const auto& entry, size_t key) { return entry.first < key; };
  const auto found = std::lower_bound(insertNames_.begin(), insertNames_.end(), index, before);
  return found != insertNames_.end() && found->first == index ? &found->second : nullptr;
}

std::vector<DictionaryEntryRef> ObjectMaker::TakeEntries(size_t index) {
  const auto before = [](const auto& entry, size_t key) { return entry.first < key; };
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), index, before);
  if (found == entries_.end() || found->first != index) return {};
  return std::move(found->second);
}

void ObjectMaker::Release() {
  std::vector<std::unique_ptr<AcDbObject>>().swap(objects_);
  std::vector<size_t>().swap(paperRecords_);
  std::vector<std::pair<size_t, std::string>>().swap(insertNames_);
  std::vector<std::pair<size_t, std::vector<DictionaryEntryRef>>>().swap(entries_);
}

}  // namespace dxf
