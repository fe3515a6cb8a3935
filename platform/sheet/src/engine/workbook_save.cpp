// Writing a copy of a workbook: the parts the workbook changed, the package parts that
// make a template into a workbook, and the file written beside the target and renamed
// (os/replacing_file.h).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/engine_error.h"
#include "engine/ooxml_types.h"
#include "engine/part_names.h"
#include "engine/workbook_doc.h"
#include "engine/xml_util.h"
#include "os/replacing_file.h"
#include "os/text.h"

namespace sheet::engine {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Schema order of the workbook part's children: calcPr follows these.
bool PrecedesCalcPr(std::string_view name) {
  static constexpr std::string_view kBefore[] = {
      "fileVersion", "fileSharing", "workbookPr", "AlternateContent", "absPath",
      "workbookProtection", "bookViews", "sheets", "functionGroups", "externalReferences",
      "definedNames"};
  for (std::string_view before : kBefore) {
    if (name == before) return true;
  }
  return false;
}

// Overwrites the attribute if the node has it and appends it otherwise, because a second attribute
// of the same name would make the XML ill-formed.
void SetAttribute(pugi::xml_node node, const char* name, const char* value) {
  pugi::xml_attribute attr = node.attribute(name);
  if (!attr) attr = node.append_attribute(name);
  attr = value;
}

}  // namespace

// Registers a new part in the two documents held in memory, the workbook's relationships and the
// content types, and returns its entry name. Both must be serialised after this call, or the saved
// package would hold a part that nothing refers to. The part's data is left to the caller.
std::string WorkbookDoc::AddWorkbookPart(const std::string& fileName, const std::string& relType,
                                         const std::string& contentType) {
  std::string entry = FolderOf(workbookEntry_) + fileName;
  // A taken name gets a number in front, starting at 2: if sharedStrings.xml exists,
  // 2sharedStrings.xml is tried next, then 3sharedStrings.xml.
  for (int n = 2; package_->FindEntry(entry); ++n) {
    entry = FolderOf(workbookEntry_) + std::to_string(n) + fileName;
  }
  pugi::xml_node rels = workbookRels_.document_element();
  std::string id;
  // Takes the lowest free number, so with rId1 and rId3 present the new relationship becomes rId2.
  // Ids have to be unique within one relationships part.
  for (int n = 1; id.empty(); ++n) {
    const std::string candidate = "rId" + std::to_string(n);
    bool used = false;
    for (pugi::xml_node rel = rels.first_child(); rel; rel = rel.next_sibling()) {
      used = used || candidate == rel.attribute("Id").value();
    }
    if (!used) id = candidate;
  }
  pugi::xml_node rel = rels.append_child((std::string(NamePrefix(rels)) + "Relationship").c_str());
  rel.append_attribute("Id") = id.c_str();
  rel.append_attribute("Type") = relType.c_str();
  // The target is written relative to the workbook part's folder, so the folder is cut off again.
  // The content type override below needs the absolute name with a leading slash instead.
  rel.append_attribute("Target") = entry.substr(FolderOf(workbookEntry_).size()).c_str();
  pugi::xml_node types = contentTypes_.document_element();
  pugi::xml_node type =
      types.append_child((std::string(NamePrefix(types)) + "Override").c_str());
  type.append_attribute("PartName") = ("/" + entry).c_str();
  type.append_attribute("ContentType") = contentType.c_str();
  return entry;
}

// Runs every check before anything is written or changed in memory, so a refused target has no
// side effects. Each failure throws with the same opening words and its own cause.
void WorkbookDoc::CheckTarget(const std::string& target) const {
  namespace fs = std::filesystem;
  const std::string cannot = "Die Kopie " + Quoted(target) + " kann nicht gespeichert werden: ";
  const std::string wanted = macroEnabled_ ? ".xlsm" : ".xlsx";
  const fs::path path(target);
  // The extension has to match the content type that PrepareForSaving gives the workbook part;
  // both follow macroEnabled_. The folded extension is compared, so the letter case typed by the
  // user does not matter.
  if (os::FoldCase(path.extension().string()) != wanted) {
    Fail(cannot + "die Dateiendung muss " + wanted + " sein.");
  }
  // A bare file name such as Kopie.xlsx has an empty parent path, and stat fails on an empty path,
  // so the current folder stands in for it.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    Fail(cannot + "der Ordner " + Quoted(folder.string()) + " existiert nicht.");
  }
  if (!os::MayWrite(folder.string())) {
    Fail(cannot + "in den Ordner " + Quoted(folder.string()) + " darf nicht geschrieben werden.");
  }
  // A target that does not exist yet skips these checks; only the folder matters then.
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Fail(cannot + "es ist ein Ordner dieses Namens vorhanden.");
    // Device and inode identify the file itself, so the template is recognised even when the
    // target reaches it by another spelling of the path, a symbolic link or a hard link.
    if (info.st_dev == templateDevice_ && info.st_ino == templateInode_) {
      Fail(cannot + "sie würde die Vorlage überschreiben.");
    }
    if (!os::MayWrite(target)) Fail(cannot + "die Datei ist schreibgeschützt.");
  }
}

void WorkbookDoc::PrepareForSaving(Package::Changes& changes) {
  // The copy is a workbook, whatever the template was.
  const std::string workbookType(macroEnabled_ ? ooxml::kMacroWorkbookType
                                               : ooxml::kWorkbookType);
  pugi::xml_node types = contentTypes_.document_element();
  for (pugi::xml_node o = types.first_child(); o;) {
    const pugi::xml_node next = o.next_sibling();
    const std::string part = o.attribute("PartName").value();
    if (LocalName(o) == "Override" && os::EqualsNoCase(part, "/" + workbookEntry_)) {
      o.attribute("ContentType") = workbookType.c_str();
    }
    if (!calcChainEntry_.empty() && os::EqualsNoCase(part, "/" + calcChainEntry_)) {
      types.remove_child(o);
    }
    o = next;
  }
  // Values changed, so the stored calculation chain is stale: drop it and have the
  // application calculate everything when it opens the file.
  pugi::xml_node rels = workbookRels_.document_element();
  for (pugi::xml_node rel = rels.first_child(); rel;) {
    const pugi::xml_node next = rel.next_sibling();
    if (ooxml::IsRelType(rel.attribute("Type").value(), "calcChain")) rels.remove_child(rel);
    rel = next;
  }
  if (!calcChainEntry_.empty()) changes.dropped.insert(calcChainEntry_);
  pugi::xml_node root = workbook_.document_element();
  pugi::xml_node calcPr = ChildByLocalName(root, "calcPr");
  if (!calcPr) {
    pugi::xml_node after;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element && PrecedesCalcPr(LocalName(child))) after = child;
    }
    const std::string name = std::string(NamePrefix(root)) + "calcPr";
    calcPr = after ? root.insert_child_after(name.c_str(), after)
                   : root.prepend_child(name.c_str());
  }
  SetAttribute(calcPr, "fullCalcOnLoad", "1");
  // Not every program honours that request; stored formula results would show stale
  // values there, so they go, and only from sheets that have formulas.
  if (cellsWritten_) {
    for (Sheet& sheet : sheets_) {
      if (sheet.doc) sheet.doc->DropFormulaResults();
    }
  }

  // Every written text has its entry before the shared strings and the sheets are written.
  strings_.Settle();
  if (strings_.Modified()) {
    if (stringsEntry_.empty()) {
      stringsEntry_ = AddWorkbookPart("sharedStrings.xml", std::string(ooxml::kRelSharedStrings),
                                      std::string(ooxml::kSharedStringsType));
      stringsCreated_ = true;
    }
    (stringsCreated_ ? changes.added.emplace_back(stringsEntry_, nullptr).second
                     : changes.replaced[stringsEntry_]) =
        [this](PartSink& sink) { strings_.Serialize(sink); };
    if (strings_.MayReach4GiB()) changes.large.insert(stringsEntry_);
  }
  if (styles_.Modified() || stylesCreated_) {
    (stylesCreated_ ? changes.added.emplace_back(stylesEntry_, nullptr).second
                    : changes.replaced[stylesEntry_]) = Package::TextPart(SaveXml(*stylesDoc_));
  }
  changes.replaced[contentTypesEntry_] = Package::TextPart(SaveXml(contentTypes_));
  changes.replaced[workbookEntry_] = Package::TextPart(SaveXml(workbook_));
  changes.replaced[workbookRelsEntry_] = Package::TextPart(SaveXml(workbookRels_));
  for (const std::string& chart : changedCharts_) {
    changes.replaced[chart] = Package::TextPart(SaveXml(*charts_.at(chart)));
  }
  // Sheets are written while the package is: their XML never exists whole.
  for (Sheet& sheet : sheets_) {
    if (sheet.doc && sheet.doc->Modified()) {
      SheetDoc* doc = sheet.doc.get();
      changes.replaced[doc->PartName()] = [this, doc](PartSink& sink) {
        doc->Serialize(sink, strings_);
      };
      if (doc->MayReach4GiB()) changes.large.insert(doc->PartName());
    }
  }
}

// Checks the target, prepares the changes and writes them, in that order, so that a bad target is
// reported before the documents in memory are touched.
void WorkbookDoc::SaveCopyAs(const std::string& target) {
  CheckTarget(target);
  const std::string cannot = "Die Kopie " + Quoted(target) + " kann nicht gespeichert werden: ";
  Package::Changes changes;
  PrepareForSaving(changes);

  // Written beside the target and renamed over it once it is on disk; a failure on the way
  // leaves the target as it was. A copy that is replaced keeps its permissions.
  os::ReplacingFile file(target);
  if (!file.ok()) Fail(cannot + SystemCause(file.error()) + ".");
  try {
    // Errors raised while writing name only the cause, such as a full disk, so they are thrown
    // again with the target's name in front. Leaving by an exception skips Commit, and without
    // Commit the target is not replaced.
    package_->Write(changes, file);
  } catch (const EngineError& error) {
    Fail(cannot + error.description + ".");
  }
  if (!file.Commit()) Fail(cannot + SystemCause(file.error()) + ".");
}

}  // namespace sheet::engine
