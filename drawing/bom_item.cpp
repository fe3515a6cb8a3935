#include "drawing/bom_item.h"

IMPLEMENT_DYNCREATE(CBomItem, CObject)

bool CBomItem::IsGapLine() const {
  // The flags and rowId are not looked at; a number alone, such as "10", makes a row no gap line.
  for (const std::string* text :
       {&gupi, &itemNumber, &quantity, &userId, &descr, &descr2, &standard, &standard2,
        &material, &material2, &mass, &price, &dim, &user1, &user2, &user3, &user4, &user5,
        &user6, &user7, &user8, &name}) {
    if (!text->empty()) return false;
  }
  return true;
}

const char* PartCategoryLabel(PartCategory category) {
  switch (category) {
    case PartCategory::Manufactured:
      return "Fertigungsteile";
    case PartCategory::Purchased:
      return "Kaufteile";
    case PartCategory::Standard:
      return "Normteile";
    case PartCategory::None:
      break;
  }
  return "";
}

PartCategory CategoryOf(bool hasUserId, bool hasOtherData, bool hasGupi) {
  if (hasUserId) return PartCategory::Manufactured;
  if (hasOtherData) return PartCategory::Purchased;
  if (hasGupi) return PartCategory::Standard;
  return PartCategory::None;
}

PartCategory CategoryOf(const CBomItem& item) {
  return CategoryOf(item.hasUserId == 1, item.hasOtherData == 1, item.hasGupi == 1);
}
