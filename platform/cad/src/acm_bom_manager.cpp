#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "cad/acmbom.h"

#include "cad/dbdict.h"
#include "cad/dbopened.h"
#include "cad/dxf/text_format.h"
#include "object_access.h"
#include "os/text.h"

namespace {

AcRxObject* NewBomManager() { return new AcmBOMManager; }

constexpr const char* kBomEntry = "CADHOST_BOM";
constexpr int kKeyCode = 3;
constexpr int kValueCode = 1;
// Compared as views, which look at the length before the characters.
constexpr std::string_view kItemKey = "ITEM";
constexpr std::string_view kQuantityKey = "QTY";

// True when the texts are equal. Keys of the same length mostly differ in their first
// character, which is compared before the call that compares the rest.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return a[0] == b[0] && std::memcmp(a.data() + 1, b.data() + 1, a.size() - 1) == 0;
}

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

// The quantity a QTY text reads as, if it is a whole number that 32 bits hold.
std::optional<int32_t> WholeQuantity(std::string_view text) {
  const std::optional<int64_t> value = dxf::ParseInteger(text);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(*value);
}

int32_t QuantityOf(std::string_view text) { return WholeQuantity(text).value_or(0); }

// Index of the first key group `key`; npos if the row has none.
size_t FindKey(const std::vector<DxfGroup>& data, std::string_view key) {
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i].code == kKeyCode && SameText(data[i].value, key)) return i;
  }
  return std::string::npos;
}

// True when the key group at `i` (npos: none) is followed by its value group.
bool HasValueAt(const std::vector<DxfGroup>& data, size_t i) {
  return i != std::string::npos && i + 1 < data.size() && data[i + 1].code == kValueCode;
}

// The stored text of the pair whose key group is at `i`, or nullptr for npos (no such
// pair); a key without a value group reads as the empty text.
const std::string kEmptyText;

const std::string* ValueAt(const std::vector<DxfGroup>& data, size_t i) {
  if (i == std::string::npos) return nullptr;
  return HasValueAt(data, i) ? &data[i + 1].value : &kEmptyText;
}

// The stored text of the first pair with `key`, or nullptr when the row has no such pair.
// Value groups are never keys, so the first key group of that name is the pair's.
const std::string* StoredValue(const std::vector<DxfGroup>& data, std::string_view key) {
  return ValueAt(data, FindKey(data, key));
}

std::optional<std::string> StoredText(const std::vector<DxfGroup>& data, std::string_view key) {
  const std::string* value = StoredValue(data, key);
  return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

// Sets the value of the first pair with `key`, or appends the pair after the row's groups
// (the record's extended data is kept apart from them, after them). Every other group keeps
// its place.
void SetPair(std::vector<DxfGroup>& data, std::string_view key, const std::string& value) {
  const size_t i = FindKey(data, key);
  if (i == std::string::npos) {
    data.push_back(DxfGroup{kKeyCode, std::string(key)});
    data.push_back(DxfGroup{kValueCode, value});
  } else if (HasValueAt(data, i)) {
    data[i + 1].value = value;
  } else {
    data.insert(data.begin() + static_cast<long>(i) + 1, DxfGroup{kValueCode, value});
  }
}

// The item number is stored unless the row already reads as it: a row without ITEM, or
// with an ITEM key but no value, reads as the empty text and stays as it is for it.
bool ItemNumberDiffers(const std::vector<DxfGroup>& data, size_t item,
                       const std::string& itemNumber) {
  const std::string* stored = ValueAt(data, item);
  return stored != nullptr ? !SameText(*stored, itemNumber) : !itemNumber.empty();
}

// The quantity is stored unless the row already says it: a stored text that reads as this
// quantity ("05", "1.5" for 0) stays as written, and a row without QTY, which reads as 0,
// gains no QTY for 0.
bool QuantityDiffers(const std::vector<DxfGroup>& data, size_t qty, int32_t quantity) {
  const std::string* stored = ValueAt(data, qty);
  if (stored == nullptr) return quantity != 0;
  // Most rows store the quantity as it is written; only other texts need reading.
  char written[16];
  const auto end = std::to_chars(written, written + sizeof written, quantity).ptr;
  if (std::string_view(written, static_cast<size_t>(end - written)) == *stored) return false;
  return QuantityOf(*stored) != quantity;
}

// An empty text asks to keep the stored value; ITEM and QTY come from the arguments.
bool IsWrittenPair(const std::string& key, const std::string& value) {
  return !value.empty() && !key.empty() && !SameText(key, kItemKey) && !SameText(key, kQuantityKey);
}

// True when the pair whose key group is at `i` does not read `value`.
bool PairDiffers(const std::vector<DxfGroup>& data, size_t i, const std::string& value) {
  return !HasValueAt(data, i) || !SameText(data[i + 1].value, value);
}

// What SetRowData finds in a row before it changes anything: where ITEM and QTY are, what
// differs, and whether a differing value lacks its group (a key without a pair or without
// a value), for which the whole data is written. A row that already says all of it is
// neither copied nor written.
struct RowEdits {
  size_t item = std::string::npos;  // the ITEM key group
  size_t qty = std::string::npos;   // the QTY key group
  bool itemDiffers = false;
  bool quantityDiffers = false;
  bool pairsDiffer = false;  // some written pair of rowData reads otherwise
  bool addsGroups = false;
};

RowEdits EditsOf(const std::vector<DxfGroup>& data, const std::string& itemNumber,
                 int32_t quantity, const AcmStringMap& rowData) {
  RowEdits edits;
  edits.item = FindKey(data, kItemKey);
  edits.qty = FindKey(data, kQuantityKey);
  edits.itemDiffers = ItemNumberDiffers(data, edits.item, itemNumber);
  edits.quantityDiffers = QuantityDiffers(data, edits.qty, quantity);
  edits.addsGroups = (edits.itemDiffers && !HasValueAt(data, edits.item)) ||
                     (edits.quantityDiffers && !HasValueAt(data, edits.qty));
  for (const auto& [key, value] : rowData) {
    if (!IsWrittenPair(key, value)) continue;
    const size_t i = FindKey(data, key);
    if (!PairDiffers(data, i, value)) continue;
    edits.pairsDiffer = true;
    if (!HasValueAt(data, i)) edits.addsGroups = true;
  }
  return edits;
}

// The row's data with the edits made, groups added where they are missing.
std::vector<DxfGroup> EditedData(const std::vector<DxfGroup>& stored, const RowEdits& edits,
                                 const std::string& itemNumber, int32_t quantity,
                                 const AcmStringMap& rowData) {
  std::vector<DxfGroup> data = stored;
  if (edits.itemDiffers) SetPair(data, "ITEM", itemNumber);
  if (edits.quantityDiffers) SetPair(data, "QTY", std::to_string(quantity));
  for (const auto& [key, value] : rowData) {
    if (IsWrittenPair(key, value)) SetPair(data, key, value);
  }
  return data;
}

// Makes the differing values of a row whose groups are all there, each in its place.
Acad::ErrorStatus EditValues(AcDbXrecord& row, const RowEdits& edits,
                             const std::string& itemNumber, int32_t quantity,
                             const AcmStringMap& rowData) {
  Acad::ErrorStatus status = Acad::eOk;
  if (edits.itemDiffers) status = row.setValueAt(edits.item + 1, itemNumber);
  if (status == Acad::eOk && edits.quantityDiffers) {
    status = row.setValueAt(edits.qty + 1, std::to_string(quantity));
  }
  if (!edits.pairsDiffer) return status;
  for (auto pair = rowData.begin(); status == Acad::eOk && pair != rowData.end(); ++pair) {
    if (!IsWrittenPair(pair->first, pair->second)) continue;
    const size_t i = FindKey(row.data(), pair->first);
    if (PairDiffers(row.data(), i, pair->second)) status = row.setValueAt(i + 1, pair->second);
  }
  return status;
}

// True when a key group before `i` names `key`: the row's first pair of a key counts.
bool KeyBefore(const std::vector<DxfGroup>& data, size_t i, const std::string& key) {
  for (size_t j = 0; j < i; ++j) {
    if (data[j].code == kKeyCode && SameText(data[j].value, key)) return true;
  }
  return false;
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
    // The index links attributes only, so the object is opened without a class test.
    AcDbOpened<AcDbObject> opened(link.attribute, AcDb::kForWrite);
    if (opened.status() != Acad::eOk) continue;
    auto* attribute = static_cast<AcDbAttribute*>(opened.get());
    if (attribute->text() != itemNumber) attribute->setTextString(itemNumber);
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
  rowData.clear();
  return VisitRowData(rowId, itemNumber, quantity,
                      [&rowData](std::string_view key, std::string_view value) {
                        rowData.emplace(key, value);
                      });
}

Acad::ErrorStatus AcmBOMManager::VisitRowData(AcDbObjectId rowId, std::string& itemNumber,
                                              int32_t& quantity,
                                              const AcmRowPairVisitor& visit) const {
  itemNumber.clear();
  quantity = 0;
  AcDbOpened<AcDbXrecord> row(rowId, AcDb::kForRead);
  if (row.status() != Acad::eOk) return row.status();
  bool hasItem = false, hasQuantity = false;
  const std::vector<DxfGroup>& data = row->data();
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i].code != kKeyCode) continue;
    const size_t keyAt = i;
    const std::string& key = data[i].value;
    const bool hasValue = HasValueAt(data, i);
    const std::string_view value = hasValue ? std::string_view(data[i + 1].value) : std::string_view();
    if (hasValue) ++i;
    if (SameText(key, kItemKey)) {
      if (!hasItem) itemNumber = value;
      hasItem = true;
    } else if (SameText(key, kQuantityKey)) {
      if (!hasQuantity) {
        const std::optional<int32_t> whole = WholeQuantity(value);
        quantity = whole.value_or(0);
        // A text that no whole number holds ("1.5", "ca. 2", "") travels as it stands.
        if (!whole) visit(key, value);
      }
      hasQuantity = true;
    } else if (!KeyBefore(data, keyAt, key)) {
      visit(key, value);
    }
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcmBOMManager::SetRowData(AcDbObjectId rowId, const std::string& itemNumber,
                                            int32_t quantity, const AcmStringMap& rowData) {
  AcDbOpened<AcDbXrecord> row(rowId, AcDb::kForWrite);
  if (row.status() != Acad::eOk) return row.status();
  const RowEdits edits = EditsOf(row->data(), itemNumber, quantity, rowData);
  size_t item = edits.item;
  if (edits.addsGroups) {
    const Acad::ErrorStatus status =
        row->setData(EditedData(row->data(), edits, itemNumber, quantity, rowData));
    if (status != Acad::eOk) return status;
    item = FindKey(row->data(), "ITEM");
  } else {
    const Acad::ErrorStatus status = EditValues(*row, edits, itemNumber, quantity, rowData);
    if (status != Acad::eOk) return status;
  }
  // The part references show the row's stored number; a row without one leaves them be.
  if (const std::string* stored = ValueAt(row->data(), item)) ShowItemNumber(*row.get(), *stored);
  return Acad::eOk;
}

void AcmBOMManager::PrefetchRow(AcDbObjectId rowId, bool contents) const {
  const cadhost::ObjectIdTable& table = cadhost::ObjectTable();
  const AcDbObject* object = table.Find(rowId);
  if (object == nullptr) return;
  if (!contents) {
    const char* bytes = reinterpret_cast<const char*>(object);
    for (size_t offset = 0; offset < sizeof(AcDbXrecord); offset += 64) __builtin_prefetch(bytes + offset);
    return;
  }
  const auto* row = AcDbXrecord::cast(object);
  if (row == nullptr) return;
  // The attributes of its balloons, which the write-back opens, compares and sets: the
  // object's header and its text only, so that the loads in flight stay few.
  if (const AcDbDatabase* database = row->database()) {
    for (const AcDbDatabase::PartReferenceLink& link : database->partReferencesOf(rowId)) {
      const AcDbObject* found = table.Find(link.attribute);
      if (found == nullptr) continue;
      const auto* attribute = static_cast<const AcDbAttribute*>(found);
      __builtin_prefetch(attribute);
      __builtin_prefetch(reinterpret_cast<const char*>(attribute) + 64);
      __builtin_prefetch(&attribute->text());
    }
  }
  // The groups and their short texts, which are held in the groups; a few hundred bytes.
  const char* bytes = reinterpret_cast<const char*>(row->data().data());
  const size_t size = std::min<size_t>(row->data().size() * sizeof(DxfGroup), 2048);
  for (size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(bytes + offset);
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
