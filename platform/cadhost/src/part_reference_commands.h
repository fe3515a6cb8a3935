#pragma once
// The part reference (balloon) commands of the host: POSNUMMER (global name BALLOON) places
// one, linked to its BOM row; PartReferenceCheck tells which rows no part reference shows.

#include <string>
#include <vector>

namespace cadhost {

void RegisterPartReferenceCommands();

// The item numbers of the current drawing's BOM rows that no live part reference shows, in
// BOM order; a row without an item number is named "(ohne Nummer)".
std::vector<std::string> RowsWithoutPartReference();

}  // namespace cadhost
