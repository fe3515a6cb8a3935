#pragma once
// The title block reader: finds the last insertion of the configured title block in the
// working drawing and takes the texts of its attributes into the title data and into the
// caller's map of attribute tags to texts.
//
// Promises: every object opened is closed again on every path; nothing is reported to the
// user; fields and map entries whose attribute is missing or empty keep their values, and
// no map entry is ever removed.

#include <map>
#include <string>

#include "cad/db.h"
#include "drawing/title_data.h"

class ExportSettings;

// What the reader takes from the settings: the block's name and the tags of the attributes
// that fill the title data.
struct TitleBlockSettings {
  std::string blockName;
  std::string znrAttribute;
  std::string descr1Attribute;
  std::string descr2Attribute;
  std::string authorAttribute;
  std::string dateAttribute;
};

// The title block part of the settings.
TitleBlockSettings TitleBlockSettingsOf(const ExportSettings& settings);

// Attribute tag, spelled as the drawing stores it, to the attribute's text; compared exactly.
using TitleAttributeMap = std::map<std::string, std::string>;

// Reads the last insertion of the title block of the working drawing into `data` and
// `attributes`; returns the number of its attributes, 0 without a title block (also when
// there is no working drawing).
int ReadTitleBlock(TitleData& data, TitleAttributeMap& attributes,
                   const TitleBlockSettings& settings);
// Fills `data` and `attributes` from the attributes `ids`, in list order; an attribute with
// an empty text changes nothing, and of the settings the first tag that matches (letter case
// ignored) decides the one field it fills.
void ApplyTitleAttributes(AcDbObjectIdArray ids, TitleData& data, TitleAttributeMap& attributes,
                          const TitleBlockSettings& settings);
