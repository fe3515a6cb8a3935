/*
 * Fills combo boxes without duplicates, comparing texts with letter case ignored.
 */
#include "host/combo_box_utils.h"

#include <unordered_set>

#include "os/text.h"
#include "ui/controls.h"

int AddComboStringOnce(CComboBox& box, const std::string& text) {
  if (box.FindStringExact(-1, text) != CB_ERR) return -1;
  return box.AddString(text);
}

void AddComboStringsOnce(CComboBox& box, const std::vector<std::string>& texts) {
  std::unordered_set<std::string> present;
  const int count = box.GetCount();
  for (int i = 0; i < count; ++i) present.insert(os::FoldCase(box.GetLBText(i)));
  std::vector<std::string> added;
  for (const std::string& text : texts) {
    // `present` grows with each accepted text, so a text repeated within `texts` is added only
    // once, in its first spelling.
    if (present.insert(os::FoldCase(text)).second) added.push_back(text);
  }
  box.AddStrings(added);
}
