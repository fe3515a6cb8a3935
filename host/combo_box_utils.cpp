#include "host/combo_box_utils.h"

#include "ui/controls.h"

int AddComboStringOnce(CComboBox& box, const std::string& text) {
  if (box.FindStringExact(-1, text) != CB_ERR) return -1;
  return box.AddString(text);
}
