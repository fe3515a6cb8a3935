#pragma once
// Combo box service shared by the configuration tabs.

#include <string>
#include <vector>

class CComboBox;

// Adds `text` to `box` unless an entry equals it, letter case (umlauts too) ignored. Returns
// the index of the new entry, or -1 when it was not added. An entry that merely begins with
// the text does not stop it: otherwise a tag that begins another tag (NR after NR2) could
// never be chosen.
int AddComboStringOnce(CComboBox& box, const std::string& text);

// The same for each of `texts` in order, with one look at the box's entries instead of a
// search per text: the box ends as AddComboStringOnce one text after the other leaves it.
void AddComboStringsOnce(CComboBox& box, const std::vector<std::string>& texts);
