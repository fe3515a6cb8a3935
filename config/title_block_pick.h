#pragma once
// Picking the title block in the drawing: the user selects a block reference on the host's
// command line (the configuration dialog is hidden meanwhile), and the name of its block and
// the ids of its attributes are handed to the title block tab.

#include <optional>
#include <string>

#include "cad/db.h"

class CResultBufferList;

struct TitleBlockPick {
  std::string blockName;
  AcDbObjectIdArray attributeIds;
};

// The selection filter: a logical-or group of the entity types that can be title blocks,
// found in the host's class registry ("ClassDictionary"): each entity class named exactly
// "AcDbMInsertBlock" that has a DXF name adds the item (0, DXF name). Without the registry
// entry the group stays empty.
void BuildTitleBlockFilter(CResultBufferList& filter);

// Prompts "\nSchriftfeld wählen\n" and lets the user pick one object (a single selection:
// the prompt ends with the first object that passes the filter, without Enter). It is used
// when it is a block reference with at least one attribute. A cancelled or failed
// selection gives nothing silently; any other unusable choice prints "\nungültige
// Auswahl\n" and gives nothing. Every object opened is closed again.
std::optional<TitleBlockPick> SelectTitleBlock();
