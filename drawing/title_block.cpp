// Reads the title block of the working drawing: the last insertion of the block named in the
// settings, and of it the attributes that the settings name.
#include "drawing/title_block.h"

#include "cad/dbopened.h"
#include "host/drawing_utils.h"
#include "os/text.h"
#include "settings/export_settings.h"

TitleBlockSettings TitleBlockSettingsOf(const ExportSettings& settings) {
  // The values are matched by position, so they must follow the member order of
  // TitleBlockSettings; all are strings, and a swapped pair would compile unnoticed.
  return TitleBlockSettings{settings.TitleBlockname,        settings.TitleZnrAttribute,
                            settings.TitleDescr1Attribute,  settings.TitleDescr2Attribute,
                            settings.TitleAuthorAttribute,  settings.TitleDateAttribute};
}

int ReadTitleBlock(TitleData& data, TitleAttributeMap& attributes,
                   const TitleBlockSettings& settings) {
  AcDbObjectIdArray ids;
  ForEachTitleBlockCandidate(acdbHostApplicationServices()->workingDatabase(),
                             [&](const AcDbBlockTableRecord& record) {
                               // This return leaves only the visit of one record; the walk goes on
                               // with the next candidate.
                               if (!os::EqualsNoCase(record.name(), settings.blockName)) return;
                               CollectLastInsertionAttributeIds(record, ids);
                             });
  // Counts the collected ids, including attributes that ApplyTitleAttributes then skips as empty
  // or impossible to open.
  const int found = ids.length();
  if (found > 0) ApplyTitleAttributes(ids, data, attributes, settings);
  return found;
}

void ApplyTitleAttributes(AcDbObjectIdArray ids, TitleData& data, TitleAttributeMap& attributes,
                          const TitleBlockSettings& settings) {
  for (const AcDbObjectId id : ids) {
    AcDbOpened<AcDbObject> object;
    if (acdbOpenAcDbObject(object.out(), id, AcDb::kForRead) != Acad::eOk) continue;
    const auto* attribute = AcDbAttribute::cast(object.get());
    if (attribute == nullptr) continue;
    const std::string tag = TakeHostText(attribute->tag());
    const std::string text = TakeHostText(attribute->textString());
    if (text.empty()) continue;

    // If two settings name the same tag, only the earlier branch runs: with "NR" for both
    // znrAttribute and descr1Attribute, drawingNumber is filled and description1 keeps its value.
    if (os::EqualsNoCase(tag, settings.znrAttribute)) {
      data.drawingNumber = text;
    } else if (os::EqualsNoCase(tag, settings.descr1Attribute)) {
      data.description1 = text;
    } else if (os::EqualsNoCase(tag, settings.descr2Attribute)) {
      data.description2 = text;
    } else if (os::EqualsNoCase(tag, settings.authorAttribute)) {
      data.author = text;
    } else if (os::EqualsNoCase(tag, settings.dateAttribute)) {
      // A text that is no real date still replaces data.date, with the current time; the map below
      // keeps the text as written.
      data.date = ParseTitleDate(text);
    }
    // Outside the chain, so tags that no setting names are stored as well. When a tag occurs
    // twice, the later non-empty text wins.
    attributes[tag] = text;
  }
}
