/*
 * Passes the BOM reader's calls on to the host's BOM manager, which is found through the system
 * registry. HostBomService hands out a service only if the manager is there at that moment. After
 * that, every call fetches the pointer through Manager(), because the manager can go away or be
 * replaced between two calls. When it is gone, calls with a status give eNotApplicable,
 * NewRowIterator gives nullptr and PrefetchRow does nothing.
 */
#include "drawing/host_bom_service.h"

#include "cad/acmbom.h"
#include "cad/rx.h"

namespace {

// The service, accepted only when it is of the host's BOM manager class.
AcmBOMManager* FindBomManager() {
  AcRxDictionary* registry = acrxSysRegistry();
  auto* services = registry ? AcRxDictionary::cast(registry->at("ServiceDictionary")) : nullptr;
  if (services == nullptr) return nullptr;
  return AcmBOMManager::cast(services->at("AcmBomManagerService"));
}

// Owns the host's iterator and must not be given a null one, since no method checks rows_.
class RowIterator : public CBomRowIterator {
 public:
  explicit RowIterator(std::unique_ptr<AcmBomRowIterator> rows) : rows_(std::move(rows)) {}
  bool done() const override { return rows_->done(); }
  void step() override { rows_->step(); }
  AcDbObjectId rowId() const override { return rows_->rowId(); }

 private:
  std::unique_ptr<AcmBomRowIterator> rows_;
};

class HostService : public CBomService {
 public:
  // The manager as FindBomManager finds it now: looked up again whenever a dictionary of
  // the registry may have changed since the last lookup.
  AcmBOMManager* Manager() {
    // The count is taken before the lookup, so a registry change made while FindBomManager runs
    // still differs from seenChanges_ on the next call and causes a new lookup.
    const uint64_t changes = AcRxDictionary::changeCount();
    // Without looked_, a count still at 0 would equal the initial seenChanges_ and the first
    // lookup would never happen. A null result is kept too, until the count changes.
    if (changes != seenChanges_ || !looked_) {
      manager_ = FindBomManager();
      seenChanges_ = changes;
      looked_ = true;
    }
    return manager_;
  }

  int FindBom(AcDbObjectId& bom) override {
    AcmBOMManager* manager = Manager();
    return manager ? manager->FindBom(bom) : Acad::eNotApplicable;
  }
  int GetBomData(AcDbObjectId bom, std::string& text, BomTextMap& keys) override {
    AcmBOMManager* manager = Manager();
    return manager ? manager->GetBomData(bom, text, keys) : Acad::eNotApplicable;
  }
  std::unique_ptr<CBomRowIterator> NewRowIterator(AcDbObjectId bom) override {
    AcmBOMManager* manager = Manager();
    if (manager == nullptr) return nullptr;
    std::unique_ptr<AcmBomRowIterator> rows = manager->NewRowIterator(bom, 0, 0);
    if (!rows) return nullptr;
    return std::make_unique<RowIterator>(std::move(rows));
  }
  int GetRowData(AcDbObjectId row, std::string& itemNumber, int32_t& quantity,
                 BomTextMap& data) override {
    AcmBOMManager* manager = Manager();
    return manager ? manager->GetRowData(row, itemNumber, quantity, data, AcDbObjectId::kNull)
                   : Acad::eNotApplicable;
  }
  int VisitRowData(AcDbObjectId row, std::string& itemNumber, int32_t& quantity,
                   const BomPairVisitor& visit) override {
    AcmBOMManager* manager = Manager();
    return manager ? manager->VisitRowData(row, itemNumber, quantity, visit)
                   : Acad::eNotApplicable;
  }
  void PrefetchRow(AcDbObjectId row, bool contents) override {
    if (AcmBOMManager* manager = Manager()) manager->PrefetchRow(row, contents);
  }
  int SetRowData(AcDbObjectId row, const std::string& itemNumber, int32_t quantity,
                 const BomTextMap& keys) override {
    AcmBOMManager* manager = Manager();
    return manager ? manager->SetRowData(row, itemNumber, quantity, keys) : Acad::eNotApplicable;
  }

 private:
  // Not owned: the pointer is only borrowed from the registry and is never deleted here.
  AcmBOMManager* manager_ = nullptr;
  uint64_t seenChanges_ = 0;
  bool looked_ = false;
};

}  // namespace

std::unique_ptr<CBomService> HostBomService() {
  // The pointer found here is only tested; HostService does its own lookup on its first call.
  if (FindBomManager() == nullptr) return nullptr;
  return std::make_unique<HostService>();
}
