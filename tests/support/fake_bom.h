#pragma once
// A BOM in memory for the tests of the BOM reader and of the export: rows with their data,
// switches for a drawing without BOM, table or rows, and a record of what is written back.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cad/db.h"
#include "drawing/bom_service.h"

// A BOM in memory that records what the reader writes back.
class FakeBom : public CBomService {
 public:
  struct Row {
    std::string item;
    int32_t quantity = 1;
    BomTextMap data;
    bool readable = true;
  };
  struct Write {
    uint32_t row;
    std::string item;
    int32_t quantity;
    BomTextMap keys;
  };

  std::vector<Row> rows;
  BomTextMap keys = {{"QTY", ""}, {"USERID", ""}, {"DESCR", ""}, {"MATERIAL", ""}, {"USER3", ""}};
  bool hasBom = true, hasTable = true, hasIterator = true;
  std::vector<Write> writes;

  void Add(BomTextMap data, int32_t quantity = 1) { rows.push_back({"?", quantity, std::move(data)}); }

  int FindBom(AcDbObjectId& bom) override {
    if (!hasBom) return Acad::eKeyNotFound;
    bom = AcDbObjectId::fromOldId(1);
    return 0;
  }
  int GetBomData(AcDbObjectId, std::string& text, BomTextMap& out) override {
    if (!hasTable) return Acad::eKeyNotFound;
    text = "unused";
    out = keys;
    return 0;
  }
  std::unique_ptr<CBomRowIterator> NewRowIterator(AcDbObjectId) override {
    if (!hasIterator) return nullptr;
    return std::make_unique<Iterator>(rows.size());
  }
  int GetRowData(AcDbObjectId row, std::string& item, int32_t& quantity, BomTextMap& data) override {
    const Row& r = rows.at(row.asOldId() - 1);
    if (!r.readable) return Acad::eInvalidInput;
    item = r.item;
    quantity = r.quantity;
    data = r.data;
    return 0;
  }
  int SetRowData(AcDbObjectId row, const std::string& item, int32_t quantity,
                 const BomTextMap& sent) override {
    writes.push_back({row.asOldId(), item, quantity, sent});
    return 0;
  }

 private:
  class Iterator : public CBomRowIterator {
   public:
    explicit Iterator(size_t count) : count_(count) {}
    bool done() const override { return index_ >= count_; }
    void step() override { ++index_; }
    AcDbObjectId rowId() const override { return AcDbObjectId::fromOldId(static_cast<uint32_t>(index_ + 1)); }

   private:
    size_t count_;
    size_t index_ = 0;
  };
};

// A service that forwards to `bom`, for callers that take ownership of their service.
class BorrowedBom : public CBomService {
 public:
  explicit BorrowedBom(CBomService& bom) : bom_(bom) {}
  int FindBom(AcDbObjectId& bom) override { return bom_.FindBom(bom); }
  int GetBomData(AcDbObjectId bom, std::string& text, BomTextMap& keys) override {
    return bom_.GetBomData(bom, text, keys);
  }
  std::unique_ptr<CBomRowIterator> NewRowIterator(AcDbObjectId bom) override {
    return bom_.NewRowIterator(bom);
  }
  int GetRowData(AcDbObjectId row, std::string& item, int32_t& quantity,
                 BomTextMap& data) override {
    return bom_.GetRowData(row, item, quantity, data);
  }
  int SetRowData(AcDbObjectId row, const std::string& item, int32_t quantity,
                 const BomTextMap& keys) override {
    return bom_.SetRowData(row, item, quantity, keys);
  }

 private:
  CBomService& bom_;
};
