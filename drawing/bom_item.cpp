/*
 * Tells gap lines from real rows and sorts rows into categories by the flags that
 * CBomRows::FillField sets.
 */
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

// The first flag set decides: hasUserId and hasGupi both 1 give Manufactured.
PartCategory CategoryOf(const CBomItem& item) {
  if (item.hasUserId == 1) return PartCategory::Manufactured;
  if (item.hasOtherData == 1) return PartCategory::Purchased;
  if (item.hasGupi == 1) return PartCategory::Standard;
  return PartCategory::None;
}
