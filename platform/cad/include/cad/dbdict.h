#pragma once
// Dictionaries and extended records of the drawing database: the non-graphical objects in
// which a drawing keeps named data (DXF DICTIONARY and XRECORD).

#include <string>
#include <utility>
#include <vector>

#include "cad/db.h"

namespace dxf {
class ObjectLoader;
}

// Named entries, each naming one object of the same database. Names are compared without
// regard to case; entries keep the order in which they were read or added.
class CAD_API AcDbDictionary : public AcDbObject {
  CAD_RX_DECLARE(AcDbDictionary)
 public:
  using Entry = std::pair<std::string, AcDbObjectId>;

  // eKeyNotFound when no entry has that name.
  Acad::ErrorStatus getAt(const std::string& name, AcDbObjectId& id) const;
  // Opens the entry's object; eKeyNotFound, or the open's status.
  Acad::ErrorStatus getAt(const std::string& name, AcDbObject*& object, AcDb::OpenMode mode) const;
  bool has(const std::string& name) const;
  uint32_t numEntries() const { return static_cast<uint32_t>(entries_.size()); }
  const std::vector<Entry>& entries() const { return entries_; }

  // Adds `object` to the database, owned by this dictionary, under `name` (replacing the
  // id an entry of that name had). The dictionary must be open for write and in a
  // database; `id` receives the new object's id and the object is left closed.
  Acad::ErrorStatus setAt(const std::string& name, std::unique_ptr<AcDbObject> object,
                          AcDbObjectId& id);
  // Names an object that is already in the database; open for write needed.
  Acad::ErrorStatus setAt(const std::string& name, AcDbObjectId id);
  // Removes the entry (not the object); eKeyNotFound when absent. Open for write needed.
  Acad::ErrorStatus remove(const std::string& name);

  // True when the dictionary owns its entries' objects (DXF group 280 = 1).
  bool isHardOwner() const { return hardOwner_; }

 private:
  friend class dxf::ObjectLoader;
  const Entry* find(const std::string& name) const;
  std::vector<Entry> entries_;
  bool hardOwner_ = false;
};

// A list of DXF groups kept for an application. Values of text groups are UTF-8; numbers
// are kept as their text ("3", "1.25"), exactly as read. The record's extended data (codes
// from 1000 on) is no part of the list and stays in the file after it, as it was.
class CAD_API AcDbXrecord : public AcDbObject {
  CAD_RX_DECLARE(AcDbXrecord)
 public:
  const std::vector<DxfGroup>& data() const { return data_; }
  // Replaces the data; open for write needed. Codes 0, 5, 100, 102, 330 and those of
  // extended data (1000 and above) are refused (eInvalidInput): they would break the record.
  // Only a group of them that the data already holds (as read from a file) may stay.
  Acad::ErrorStatus setData(std::vector<DxfGroup> data);
  // Replaces the text of group `index` in place, its code kept; open for write needed.
  // eInvalidIndex when there is no such group, eInvalidInput for a group of a code that
  // setData refuses.
  Acad::ErrorStatus setValueAt(size_t index, std::string value);

 private:
  friend class dxf::ObjectLoader;
  std::vector<DxfGroup> data_;
};

// Opens the drawing's root dictionary (the named objects dictionary of the OBJECTS
// section, AcDbDatabase::namedObjectsDictionaryId); eNullObjectId when it has none.
CAD_API Acad::ErrorStatus acdbGetNamedObjectsDictionary(const AcDbDatabase* database,
                                                        AcDbDictionary*& dictionary,
                                                        AcDb::OpenMode mode);
