#pragma once
// The BOM manager service "AcmBomManagerService" over the bill of materials stored in a
// drawing. The drawing's root dictionary entry CADHOST_BOM is a DICTIONARY with
//   KEYS      an XRECORD of group-3 texts: the BOM's keys in order;
//   ROWS      a DICTIONARY of XRECORDs "0001", "0002", ... in BOM order, each of pairs
//             (group 3 key, group 1 value); ITEM and QTY hold item number and quantity;
//   STANDARD  an XRECORD of column definitions (see acmstd.h).
// Every operation returns Acad::eOk on success; object ids are those of the drawing's
// database objects (the BOM is the CADHOST_BOM dictionary, a row its XRECORD).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "cad/db.h"

// Text key to text value, in key order.
using AcmStringMap = std::map<std::string, std::string>;
// Called with one pair of a row: its key and its value, texts of the row that stay valid
// during the call only.
using AcmRowPairVisitor = std::function<void(std::string_view key, std::string_view value)>;

// Visits the rows of one BOM, once each, in BOM order.
class CAD_API AcmBomRowIterator {
 public:
  explicit AcmBomRowIterator(AcDbObjectIdArray rows) : rows_(std::move(rows)) {}
  bool done() const { return index_ >= rows_.size(); }
  void step() { ++index_; }
  // The current row's id; null when done.
  AcDbObjectId rowId() const { return done() ? AcDbObjectId::kNull : rows_[index_]; }

 private:
  AcDbObjectIdArray rows_;
  size_t index_ = 0;
};

class CAD_API AcmBOMManager : public AcRxObject {
  CAD_RX_DECLARE(AcmBOMManager)
 public:
  // The BOM of `database` (the working database when null). eKeyNotFound when the drawing
  // has no BOM, eNoDatabase without a database; `bomId` stays null then.
  Acad::ErrorStatus FindBom(AcDbObjectId& bomId, AcDbDatabase* database = nullptr) const;
  // The BOM's name and its key map (every key of KEYS, with the empty text as value).
  // eKeyNotFound when the BOM has no KEYS table.
  Acad::ErrorStatus GetBomData(AcDbObjectId bomId, std::string& name, AcmStringMap& keys) const;
  // An iterator over the BOM's rows, or none when the BOM has no ROWS. The two further
  // arguments are reserved and should be 0.
  std::unique_ptr<AcmBomRowIterator> NewRowIterator(AcDbObjectId bomId, int reserved1 = 0,
                                                    int reserved2 = 0) const;
  // The row's item number (ITEM), quantity (QTY as a decimal integer; anything else is 0)
  // and every other pair as row data. A QTY text that is no whole number ("1.5", "ca. 2",
  // the empty text) is also handed over as it stands, as the row data pair QTY, so that a
  // caller can show the quantity the drawing has. A pair is a group 3 key with the group 1
  // value right after it; the first pair of a key counts. `reserved` should be null.
  Acad::ErrorStatus GetRowData(AcDbObjectId rowId, std::string& itemNumber, int32_t& quantity,
                               AcmStringMap& rowData,
                               AcDbObjectId reserved = AcDbObjectId::kNull) const;
  // The same as GetRowData without building a map: `visit` is called for each pair that
  // GetRowData puts into the row data (the first pair of each key, QTY only as a text that
  // is no whole number), in the row's order, and for nothing when the row cannot be read.
  Acad::ErrorStatus VisitRowData(AcDbObjectId rowId, std::string& itemNumber, int32_t& quantity,
                                 const AcmRowPairVisitor& visit) const;
  // Stores the item number and the quantity (a full 32-bit number) and, for each pair of
  // `rowData` with a non-empty value, that value; a pair with the empty text keeps the
  // row's stored value, and stored pairs that `rowData` does not name stay as they are.
  // A key the row lacks is added after its groups, before the record's extended data;
  // every group that is no pair, and the extended data, keep their places. The stored QTY
  // text (or its absence) is kept when `quantity` is what GetRowData reports for it ("05"
  // stays for 5, "1.5" or no QTY at all for 0); likewise a row without an ITEM value gains
  // none for the empty item number. Afterwards every part reference linked to the row (see
  // GetPartReferences) shows the row's stored item number in its attribute
  // kPartReferenceTag; the attributes change through the ordinary open for write, in the
  // same command as the row. Nothing else changes.
  Acad::ErrorStatus SetRowData(AcDbObjectId rowId, const std::string& itemNumber,
                               int32_t quantity, const AcmStringMap& rowData);

  // A hint that the row is asked for soon, which changes nothing: starts loading the row's
  // record into the processor's cache, or with `contents` its groups and the attributes of
  // its part references (the record itself should have been hinted a while before). For callers that visit many rows in an order
  // of their own; an id that is no row is ignored.
  void PrefetchRow(AcDbObjectId rowId, bool contents) const;

  // Part references (balloons) are block references whose attribute kPartReferenceTag
  // shows a row's item number and which name the row by its handle
  // (AcDbBlockReference::bomRowHandle). The live ones linked to the row, in drawing order;
  // none when the row has none. A reference whose row is gone keeps its text.
  static constexpr const char* kPartReferenceTag = AcDbBlockReference::kPartReferenceTag;
  Acad::ErrorStatus GetPartReferences(AcDbObjectId rowId, AcDbObjectIdArray& references) const;
  // The first row of the BOM whose stored item number is `itemNumber`; eKeyNotFound when
  // no row has it.
  Acad::ErrorStatus FindRow(AcDbObjectId bomId, const std::string& itemNumber,
                            AcDbObjectId& rowId) const;
};
