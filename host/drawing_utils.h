#pragma once
// Small services over the drawing database and the host's error statuses.

#include <string>

#include "cad/db.h"

// Appends the ids of the reference's attributes in its order, stepping past erased ones;
// nothing when the reference gives no attribute iterator.
void CollectAttributeIds(const AcDbBlockReference& reference, AcDbObjectIdArray& ids);

// Appends the attribute ids of the last direct insertion of `record` (the host's list of
// its direct references); nothing without one. Every object opened is closed again.
void CollectLastInsertionAttributeIds(const AcDbBlockTableRecord& record, AcDbObjectIdArray& ids);

// A copy of a text the host hands over (tag(), textString()), which is freed at once.
std::string TakeHostText(char* text);

// A name for the database: its file name, else its document's file name, else its
// address (with the host's text for the status when that was not "no file name").
// "NULL" for no database. Returns `text`.
const std::string& DatabaseDisplayName(const AcDbDatabase* database, std::string& text);

// Prints "\nARX FEHLER: %s" with the host's text for a status other than 0.
void PrintErrorStatus(Acad::ErrorStatus status);

// The object id of a selected entity; a failure is printed and its status returned.
int ObjectIdOfEntity(const ads_name entity, AcDbObjectId& id);

// The name of a symbol table record: 0 with the name; 16 for the null id (the text
// "AcDbObjectId::kNull"); 3 when the object cannot be opened or is no record (printed).
int SymbolRecordName(AcDbObjectId id, std::string& name);
