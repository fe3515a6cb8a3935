#pragma once
// What the BOM reader asks of the host's BOM manager. Every call returns an error status,
// 0 for success.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "cad/db.h"

using BomTextMap = std::map<std::string, std::string>;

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
  // An empty text in `keys` leaves the row's stored value as it is.
  virtual int SetRowData(AcDbObjectId row, const std::string& itemNumber, int32_t quantity,
                         const BomTextMap& keys) = 0;
};
