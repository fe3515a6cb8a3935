#pragma once
// One row of the drawing's BOM as the export writes it, and its category.

#include <cstdint>
#include <memory>
#include <string>

#include "cad/db.h"
#include "ui/object.h"

// A record of the class library: its run-time class is "CBomItem", and
// CRuntimeClass::CreateObject("CBomItem") makes an empty one.
class CBomItem : public CObject {
  DECLARE_DYNCREATE(CBomItem)

 public:
  CBomItem() = default;
  ~CBomItem() override = default;

  // True when every text is empty: a gap line, for which the export writes nothing.
  bool IsGapLine() const;

  std::string gupi;
  std::string itemNumber;
  std::string quantity;
  std::string userId;
  std::string descr;
  std::string descr2;
  std::string standard;
  std::string standard2;
  std::string material;
  std::string material2;
  std::string mass;
  std::string price;
  std::string dim;
  std::string user1, user2, user3, user4, user5, user6, user7, user8;
  std::string name;
  int32_t hasUserId = 0;
  int32_t hasGupi = 0;
  int32_t hasOtherData = 0;
  AcDbObjectId rowId;
};

enum class PartCategory { None, Manufactured, Purchased, Standard };

// "Fertigungsteile", "Kaufteile", "Normteile" (empty for None).
const char* PartCategoryLabel(PartCategory category);

// Manufactured when the row has a USERID, else purchased when it has other data, else
// standard when it has a GUPI, else none (the row is left out): for an item, or for the
// flags of a row kept compactly.
PartCategory CategoryOf(bool hasUserId, bool hasOtherData, bool hasGupi);
PartCategory CategoryOf(const CBomItem& item);
