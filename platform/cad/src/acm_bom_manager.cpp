#include <cstring>
#include <optional>

#include "cad/acmbom.h"

#include "cad/dbdict.h"
#include "cad/dbopened.h"
#include "cad/dxf/text_format.h"
#include "os/text.h"

namespace {

AcRxObject* NewBomManager() { return new AcmBOMManager; }

constexpr const char* kBomEntry = "CADHOST_BOM";
constexpr int kKeyCode = 3;
constexpr int kValueCode = 1;

// The id of entry `name` of dictionary `dictionaryId`, if it is an object of class T.
template <typename T>
Acad::ErrorStatus EntryOf(AcDbObjectId dictionaryId, const char* name, AcDbObjectId& id) {
  id = AcDbObjectId::kNull;
  AcDbObjectId found;
  {
    AcDbOpened<AcDbDictionary> dictionary(dictionaryId, AcDb::kForRead);
    if (dictionary.status() != Acad::eOk) return dictionary.status();
    const Acad::ErrorStatus status = dictionary->getAt(name, found);
    if (status != Acad::eOk) return status;
  }
  AcDbOpened<T> entry(found, AcDb::kForRead);
  if (entry.status() != Acad::eOk) return entry.status();
  id = found;
  return Acad::eOk;
}

int32_t QuantityOf(const std::string& text) {
  const std::optional<int64_t> value = dxf::ParseInteger(text);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return 0;
  return static_cast<int32_t>(*value);
}

bool IsWholeQuantity(const std::string& text) {
  const std::optional<int64_t> value = dxf::ParseInteger(text);
  return value && *value >= INT32_MIN && *value <= INT32_MAX;
}

// Index of the first key group `key`; npos if the row has none.
size_t FindKey(const std::vector<DxfGroup>& data, const std::string& key) {
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i].code == kKeyCode && data[i].value == key) return i;
  }
  return std::string::npos;
}

// Sets the value of the first pair with `key`, or appends the pair after the row's groups
// (the record's extended data is kept apart from them, after them). Every other group keeps
// its place. True if data changed.
bool SetPair(std::vector<DxfGroup>& data, const std::string& key, const std::string& value) {
  const size_t i = FindKey(data, key);
  if (i == std::string::npos) {
    data.push_back(DxfGroup{kKeyCode, key});
    data.push_back(DxfGroup{kValueCode, value});
    return true;
  }
  if (i + 1 < data.size() && data[i + 1].code == kValueCode) {
    if (data[i + 1].value == value) return false;
    data[i + 1].value = value;
  } else {
    data.insert(data.begin() + static_cast<long>(i) + 1, DxfGroup{kValueCode, value});
  }
  return true;
}

// The stored text of the first pair with `key`, or nullptr when the row has no such pair
// (a key without a value group reads as the empty text). Value groups are never keys, so
// the first key group of that name is the pair's.
const std::string* StoredValue(const std::vector<DxfGroup>& data, const std::string& key) {
  static const std::string kEmpty;
  const size_t i = FindKey(data, key);
  if (i == std::string::npos) return nullptr;
  return i + 1 < data.size() && data[i + 1].code == kValueCode ? &data[i + 1].value : &kEmpty;
}

std::optional<std::string> StoredText(const std::vector<DxfGroup>& data, const std::string& key) {
  const std::string* value = StoredValue(data, key);
  return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

// True when SetPair would change the data.
bool PairDiffers(const std::vector<DxfGroup>& data, const std::string& key,
                 const std::string& value) {
  const size_t i = FindKey(data, key);
  return i == std::string::npos || i + 1 >= data.size() || data[i + 1].code != kValueCode ||
         data[i + 1].value != value;
}

// Stores the item number unless the row already reads as it: a row without ITEM, or with
// an ITEM key but no value, reads as the empty text and stays as it is for it.
bool ItemNumberDiffers(const std::vector<DxfGroup>& data, const std::string& itemNumber) {
  const std::string* stored = StoredValue(data, "ITEM");
  return (stored != nullptr ? *stored : std::string()) != itemNumber;
}

bool SetItemNumber(std::vector<DxfGroup>& data, const std::string& itemNumber) {
  if (!ItemNumberDiffers(data, itemNumber)) return false;
  return SetPair(data, "ITEM", itemNumber);
}

// Stores `quantity` unless the row already says it: a stored text that reads as this
// quantity ("05", "1.5" for 0) stays as written, and a row without QTY, which reads as 0,
// gains no QTY for 0. True if data changed.
bool QuantityDiffers(const std::vector<DxfGroup>& data, int32_t quantity) {
  const std::string* stored = StoredValue(data, "QTY");
  return (stored != nullptr ? QuantityOf(*stored) : 0) != quantity;
}

bool SetQuantity(std::vector<DxfGroup>& data, int32_t quantity) {
  if (!QuantityDiffers(data, quantity)) return false;
  return SetPair(data, "QTY", std::to_string(quantity));
}

// An empty text asks to keep the stored value; ITEM and QTY come from the arguments.
bool IsWrittenPair(const std::string& key, const std::string& value) {
  return !value.empty() && !key.empty() && key != "ITEM" && key != "QTY";
}

// What SetRowData changes in a row: new texts for value groups it has, or the need to add
// groups (a key without a pair or without a value), which the whole data is written for.
struct RowEdits {
  std::vector<std::pair<size_t, std::string>> values;  // group index, new text
  bool addsGroups = false;
  bool Empty() const { return values.empty() && !addsGroups; }
};

void NoteEdit(RowEdits& edits, const std::vector<DxfGroup>& data, const std::string& key,
              std::string value) {
  const size_t i = FindKey(data, key);
  if (i == std::string::npos || i + 1 >= data.size() || data[i + 1].code != kValueCode) {
    edits.addsGroups = true;
  } else {
    edits.values.emplace_back(i + 1, std::move(value));
  }
}

// The edits SetRowData makes: none for a row that already says all of it, which is then
// neither copied nor written.
RowEdits EditsOf(const std::vector<DxfGroup>& data, const std::string& itemNumber,
                 int32_t quantity, const AcmStringMap& rowData) {
  RowEdits edits;
  if (ItemNumberDiffers(data, itemNumber)) NoteEdit(edits, data, "ITEM", itemNumber);
  if (QuantityDiffers(data, quantity)) NoteEdit(edits, data, "QTY", std::to_string(quantity));
  for (const auto& [key, value] : rowData) {
    if (IsWrittenPair(key, value) && PairDiffers(data, key, value)) {
      NoteEdit(edits, data, key, value);
    }
  }
  return edits;
}

// Makes the item number attribute of every part reference linked to `row` read
// `itemNumber` (an erased balloon's too, so that it agrees when it comes back). An attribute
// is opened for write, which by itself changes nothing, and set only when it reads
// otherwise, so that a row whose balloons already agree changes nothing.
void ShowItemNumber(const AcDbXrecord& row, const std::string& itemNumber) {
  AcDbDatabase* database = row.database();
  if (database == nullptr) return;
  for (const AcDbDatabase::PartReferenceLink& link : database->partReferencesOf(row.objectId())) {
    if (link.attribute.isNull()) continue;
    AcDbOpened<AcDbAttribute> attribute(link.attribute, AcDb::kForWrite);
    if (attribute.status() == Acad::eOk && attribute->text() != itemNumber) {
      attribute->setTextString(itemNumber);
    }
  }
}

}  // namespace

CAD_RX_DEFINE(AcmBOMManager, AcRxObject, nullptr, NewBomManager)

Acad::ErrorStatus AcmBOMManager::FindBom(AcDbObjectId& bomId, AcDbDatabase* database) const {
  bomId = AcDbObjectId::kNull;
  if (database == nullptr) database = acdbHostApplicationServices()->workingDatabase();
  if (database == nullptr) return Acad::eNoDatabase;
  const AcDbObjectId root = database->namedObjectsDictionaryId();
  if (root.isNull()) return Acad::eKeyNotFound;
  return EntryOf<AcDbDictionary>(root, kBomEntry, bomId);
}

Acad::ErrorStatus AcmBOMManager::GetBomData(AcDbObjectId bomId, std::string& name,
                                            AcmStringMap& keys) const {
  keys.clear();
  name.clear();
  AcDbObjectId keysId;
  const Acad::ErrorStatus status = EntryOf<AcDbXrecord>(bomId, "KEYS", keysId);
  if (status != Acad::eOk) return status;
  AcDbOpened<AcDbXrecord> table(keysId, AcDb::kForRead);
  if (table.status() != Acad::eOk) return table.status();
  for (const DxfGroup& group : table->data()) {
    if (group.code == kKeyCode) keys.emplace(group.value, std::string());
  }
  name = kBomEntry;
  return Acad::eOk;
}

std::unique_ptr<AcmBomRowIterator> AcmBOMManager::NewRowIterator(AcDbObjectId bomId, int,
                                                                  int) const {
  AcDbObjectId rowsId;
  if (EntryOf<AcDbDictionary>(bomId, "ROWS", rowsId) != Acad::eOk) return nullptr;
  AcDbOpened<AcDbDictionary> rows(rowsId, AcDb::kForRead);
  if (rows.status() != Acad::eOk) return nullptr;
  AcDbObjectIdArray ids;
  for (const auto& [name, id] : rows->entries()) {
    if (!id.isErased()) ids.append(id);
  }
  return std::make_unique<AcmBomRowIterator>(std::move(ids));
}

Acad::ErrorStatus AcmBOMManager::GetRowData(AcDbObjectId rowId, std::string& itemNumber,
                                            int32_t& quantity, AcmStringMap& rowData,
                                            AcDbObjectId) const {
  itemNumber.clear();
  quantity = 0;
  rowData.clear();
  AcDbOpened<AcDbXrecord> row(rowId, AcDb::kForRead);
  if (row.status() != Acad::eOk) return row.status();
  // The first pair of a key counts, as it is the one SetRowData writes.
  bool hasItem = false, hasQuantity = false;
  const std::vector<DxfGroup>& data = row->data();
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i].code != kKeyCode) continue;
    const std::string& key = data[i].value;
    static const std::string kNoValue;
    const bool hasValue = i + 1 < data.size() && data[i + 1].code == kValueCode;
    const std::string& value = hasValue ? data[i + 1].value : kNoValue;
    if (hasValue) ++i;
    if (key == "ITEM") {
      if (!hasItem) itemNumber = value;
      hasItem = true;
    } else if (key == "QTY") {
      if (!hasQuantity) {
        quantity = QuantityOf(value);
        // A text that no whole number holds ("1.5", "ca. 2", "") travels as it stands.
        if (!IsWholeQuantity(value)) rowData.emplace(key, value);
      }
      hasQuantity = true;
    } else {
      rowData.emplace(key, value);
    }
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcmBOMManager::SetRowData(AcDbObjectId rowId, const std::string& itemNumber,
                                            int32_t quantity, const AcmStringMap& rowData) {
  // The balloons are updated after the row; their attributes load meanwhile.
  if (AcDbDatabase* database = rowId.database()) database->prefetchPartReferences(rowId);
  AcDbOpened<AcDbXrecord> row(rowId, AcDb::kForWrite);
  if (row.status() != Acad::eOk) return row.status();
  RowEdits edits = EditsOf(row->data(), itemNumber, quantity, rowData);
  if (edits.addsGroups) {
    std::vector<DxfGroup> data = row->data();
    SetItemNumber(data, itemNumber);
    SetQuantity(data, quantity);
    for (const auto& [key, value] : rowData) {
      if (IsWrittenPair(key, value)) SetPair(data, key, value);
    }
    const Acad::ErrorStatus status = row->setData(std::move(data));
    if (status != Acad::eOk) return status;
  } else {
    // Only values change: each in its place.
    for (auto& [index, value] : edits.values) {
      const Acad::ErrorStatus status = row->setValueAt(index, std::move(value));
      if (status != Acad::eOk) return status;
    }
  }
  // The part references show the row's stored number; a row without one leaves them be.
  if (const std::string* stored = StoredValue(row->data(), "ITEM")) {
    ShowItemNumber(*row.get(), *stored);
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcmBOMManager::GetPartReferences(AcDbObjectId rowId,
                                                   AcDbObjectIdArray& references) const {
  references.clear();
  AcDbDatabase* database = rowId.database();
  if (database == nullptr) return Acad::eInvalidInput;
  for (const AcDbDatabase::PartReferenceLink& link : database->partReferencesOf(rowId)) {
    if (link.reference.isErased()) continue;
    if (references.isEmpty() || references.last() != link.reference) references.append(link.reference);
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcmBOMManager::FindRow(AcDbObjectId bomId, const std::string& itemNumber,
                                         AcDbObjectId& rowId) const {
  rowId = AcDbObjectId::kNull;
  const std::unique_ptr<AcmBomRowIterator> rows = NewRowIterator(bomId);
  for (; rows && !rows->done(); rows->step()) {
    AcDbOpened<AcDbXrecord> row(rows->rowId(), AcDb::kForRead);
    if (row.status() != Acad::eOk) continue;
    if (StoredText(row->data(), "ITEM") == itemNumber) {
      rowId = rows->rowId();
      return Acad::eOk;
    }
  }
  return Acad::eKeyNotFound;
}
