#pragma once
// What the BOM reader asks of the host's BOM manager. Every call returns an error status,
// 0 for success.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "cad/db.h"

using BomTextMap = std::map<std::string, std::string>;
// Called with one pair of a row's data; the texts stay valid during the call only.
using BomPairVisitor = std::function<void(std::string_view key, std::string_view value)>;

class CBomRowIterator {
 public:
  virtual ~CBomRowIterator() = default;
  virtual bool done() const = 0;
  virtual void step() = 0;
  virtual AcDbObjectId rowId() const = 0;
};

class CBomService {
 public:
  virtual ~CBomService() = default;
  virtual int FindBom(AcDbObjectId& bom) = 0;
  virtual int GetBomData(AcDbObjectId bom, std::string& text, BomTextMap& keys) = 0;
  // nullptr when the BOM has no rows to iterate.
  virtual std::unique_ptr<CBomRowIterator> NewRowIterator(AcDbObjectId bom) = 0;
  virtual int GetRowData(AcDbObjectId row, std::string& itemNumber, int32_t& quantity,
                         BomTextMap& data) = 0;
  // The same as GetRowData with each pair of the row data handed to `visit` instead of put
  // into a map (each key once; the order may differ); nothing is visited when the call
  // fails. By default through GetRowData; a service that can hand the pairs over without
  // building a map does so.
  virtual int VisitRowData(AcDbObjectId row, std::string& itemNumber, int32_t& quantity,
                           const BomPairVisitor& visit) {
    BomTextMap data;
    const int status = GetRowData(row, itemNumber, quantity, data);
    if (status != 0) return status;
    for (const auto& [key, value] : data) visit(key, value);
    return 0;
  }
  // A hint that the row is asked for soon, which changes nothing: the record first, some
  // rows later its `contents`. By default nothing.
  virtual void PrefetchRow(AcDbObjectId /*row*/, bool /*contents*/) {}
  // An empty text in `keys` leaves the row's stored value as it is.
  virtual int SetRowData(AcDbObjectId row, const std::string& itemNumber, int32_t quantity,
                         const BomTextMap& keys) = 0;
};
