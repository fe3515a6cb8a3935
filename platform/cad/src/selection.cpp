// Selection sets: interactive selection on the command line (handles typed or picked),
// filters of entity types and block names, and the sets' names.
#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cad/ads.h"
#include "cad/db.h"
#include "cad/dxf/text_format.h"
#include "cad/editor.h"
#include "os/text.h"

namespace {

constexpr int64_t kSetTag = 0x53454C5345;  // marks a selection set name made by this host

// Serials count up from 1 and are not reused, so the name of a freed set does not come to mean a
// later one.
struct SelectionSets {
  std::map<int64_t, std::vector<AcDbObjectId>> sets;
  int64_t next = 1;
};

SelectionSets& Sets() {
  static SelectionSets sets;
  return sets;
}

// Both halves of the name must fit, the tag and a serial still in the map. Adding or freeing other
// sets leaves the returned pointer valid.
std::vector<AcDbObjectId>* FindSet(const ads_name name) {
  if (name == nullptr || name[1] != kSetTag) return nullptr;
  auto found = Sets().sets.find(name[0]);
  return found == Sets().sets.end() ? nullptr : &found->second;
}

void NewSet(std::vector<AcDbObjectId> ids, ads_name name) {
  const int64_t serial = Sets().next++;
  Sets().sets[serial] = std::move(ids);
  name[0] = serial;
  name[1] = kSetTag;
}

// "*" and "?" patterns, comma-separated alternatives, letter case ignored.
bool WildMatch(const std::string& pattern, const std::string& text) {
  std::istringstream alternatives(pattern);
  std::string alternative;
  // "LINE,CIRCLE" is tried as LINE and then CIRCLE. An empty pattern yields no alternative and so
  // matches nothing.
  while (std::getline(alternatives, alternative, ',')) {
    if (os::MatchesWildcards(alternative, text)) return true;
  }
  return false;
}

// A filter chain as a tree of tests, checked once before the selection starts.
struct Filter {
  // The default is an And without children, which matches every entity; that is what a null filter
  // chain turns into. An Or without children matches none.
  enum Kind { Or, And, Not, Type, Block, Layer } kind = And;
  std::string text;
  std::vector<Filter> children;

  bool Matches(const AcDbEntity& entity) const {
    switch (kind) {
      case Or:
        return std::any_of(children.begin(), children.end(),
                           [&](const Filter& f) { return f.Matches(entity); });
      case And:
        return std::all_of(children.begin(), children.end(),
                           [&](const Filter& f) { return f.Matches(entity); });
      case Not:
        // An empty Not group matches nothing.
        return !children.empty() && !children.front().Matches(entity);
      case Type:
        return WildMatch(text, entity.isA()->dxfName());
      case Layer:
        return WildMatch(text, entity.layer());
      case Block: {
        const auto* reference = AcDbBlockReference::cast(&entity);
        if (reference == nullptr) return false;
        AcDbBlockTableRecord* record = nullptr;
        // The block name is stored in the table record, not in the reference, so the record is
        // opened for the comparison.
        if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk) {
          return false;
        }
        const bool match = WildMatch(text, record->name());
        // An object left open for reading refuses to be opened for writing, so the record is
        // closed before the result is returned.
        record->close();
        return match;
      }
    }
    return false;
  }
};

// Parses a chain; nullopt for an unknown group or unbalanced -4 brackets.
std::optional<Filter> ParseFilter(const resbuf* chain) {
  // The first element is the outermost And group; an opening bracket pushes a group and a closing
  // one moves it into its parent. For "<or", LINE, CIRCLE, "or>" the stack grows to 2, both tests
  // land in the Or group, and the result is And(Or(LINE, CIRCLE)).
  std::vector<Filter> stack(1);
  for (const resbuf* rb = chain; rb != nullptr; rb = rb->rbnext) {
    // Only the groups below carry texts; any other group is refused before its value is read.
    const bool textGroup = rb->restype == -4 || rb->restype == 0 || rb->restype == 2 ||
                           rb->restype == 8;
    if (!textGroup) return std::nullopt;
    const std::string text = rb->resval.rstring ? rb->resval.rstring : "";
    switch (rb->restype) {
      case -4: {
        const std::string op = os::FoldCase(text);
        if (op == "<or" || op == "<and" || op == "<not") {
          Filter group;
          group.kind = op == "<or" ? Filter::Or : op == "<and" ? Filter::And : Filter::Not;
          stack.push_back(group);
        } else if (op == "or>" || op == "and>" || op == "not>") {
          // A closing bracket with nothing open would otherwise take away the outermost group.
          if (stack.size() < 2) return std::nullopt;
          Filter group = std::move(stack.back());
          const Filter::Kind expected =
              op == "or>" ? Filter::Or : op == "and>" ? Filter::And : Filter::Not;
          // Brackets must pair by kind: "<or" closed by "and>" is refused.
          if (group.kind != expected) return std::nullopt;
          stack.pop_back();
          stack.back().children.push_back(std::move(group));
        } else {
          return std::nullopt;
        }
        break;
      }
      case 0:
      case 2:
      case 8: {
        Filter test;
        test.kind = rb->restype == 0 ? Filter::Type : rb->restype == 2 ? Filter::Block
                                                                        : Filter::Layer;
        test.text = text;
        stack.back().children.push_back(std::move(test));
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // More than one element left means that a bracket was never closed.
  if (stack.size() != 1) return std::nullopt;
  return stack.front();
}

// What the mode text asks for: single ends after the first accepted object, prompts says that the
// caller passes its own prompt texts, and all takes the whole drawing without asking.
struct Mode {
  bool single = false;
  bool prompts = false;
  bool all = false;
};

// Reads the options from left to right after dropping one leading underscore. "_:$:S" becomes
// ":$:S" and sets prompts, then single. ":L", "+L" and "+." are accepted without effect, "X"
// counts only at the end, and anything else gives nullopt.
std::optional<Mode> ParseMode(std::string text) {
  Mode mode;
  if (!text.empty() && text[0] == '_') text.erase(0, 1);
  size_t pos = 0;
  while (pos < text.size()) {
    const std::string rest = text.substr(pos);
    if (rest.rfind(":$", 0) == 0) { mode.prompts = true; pos += 2; }
    else if (rest.rfind(":S", 0) == 0 || rest.rfind(":s", 0) == 0) { mode.single = true; pos += 2; }
    else if (rest.rfind(":L", 0) == 0 || rest.rfind("+L", 0) == 0) { pos += 2; }
    else if (rest.rfind("+.", 0) == 0) { pos += 2; }
    else if (rest == "X" || rest == "x") { mode.all = true; pos += 1; }
    else return std::nullopt;
  }
  return mode;
}

// The entity of the working drawing with this handle text, if it is one.
AcDbObjectId EntityOfHandle(const std::string& text) {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  const std::optional<uint64_t> handle = dxf::ParseHandle(text);
  // Text that is no handle gives the null id, just as a missing working drawing does.
  if (db == nullptr || !handle) return AcDbObjectId::kNull;
  return db->objectIdOfHandle(*handle);
}

// Tells the drawing view that a selection prompt waits, for as long as the object lives.
class SelectingScope {
 public:
  // Tied to construction and destruction, so the view is also told of the end when the prompt is
  // cancelled or refused.
  SelectingScope() { Tell(true); }
  ~SelectingScope() { Tell(false); }
  SelectingScope(const SelectingScope&) = delete;
  SelectingScope& operator=(const SelectingScope&) = delete;

 private:
  static void Tell(bool active) {
    if (cadhost::uiHooks().selecting) cadhost::uiHooks().selecting(active);
  }
};

// An id that cannot be opened for reading as an entity counts as not accepted. The entity is
// closed again before the answer is returned.
bool Accepts(const Filter& filter, AcDbObjectId id) {
  AcDbEntity* entity = nullptr;
  if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return false;
  const bool accepted = filter.Matches(*entity);
  entity->close();
  return accepted;
}

}  // namespace

extern "C" {

// Fills a new set and writes its name to set. A set is created only when something was selected:
// an empty result gives RTERROR, Escape gives RTCAN and drops what was chosen so far, and set
// stays untouched in both cases.
int acedSSGet(const char* modeText, const void* pt1, const void*, const resbuf* filterChain,
              ads_name set) {
  if (set == nullptr) return RTREJ;
  const auto mode = ParseMode(modeText ? modeText : "");
  const auto filter = ParseFilter(filterChain);
  // Mode and filter are checked before the first prompt, so a bad call fails without asking the
  // user anything.
  if (!mode || !filter) return RTREJ;
  const char* selectPrompt = "\nObjekte wählen: ";
  if (mode->prompts) {
    if (pt1 == nullptr) return RTREJ;
    // In this mode pt1 is no point but an array of texts, whose first entry replaces the standard
    // prompt unless it is null or empty.
    const auto* prompts = static_cast<const char* const*>(pt1);
    if (prompts[0] != nullptr && *prompts[0] != '\0') selectPrompt = prompts[0];
  }
  std::vector<AcDbObjectId> selected;
  // This branch returns before the SelectingScope below, so the view is not told of a prompt that
  // never appears.
  if (mode->all) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db != nullptr) {
      for (const AcDbObjectId id : db->objectIds()) {
        if (Accepts(*filter, id)) selected.push_back(id);
      }
    }
    if (selected.empty()) return RTERROR;
    NewSet(std::move(selected), set);
    return RTNORM;
  }
  const SelectingScope selecting;
  for (;;) {
    const cadhost::InputEvent event = cadhost::NextAnswer(selectPrompt);
    using cadhost::InputEvent;
    if (event.kind == InputEvent::Escape || event.kind == InputEvent::End) return RTCAN;
    std::string handles = event.text;
    if (event.kind == InputEvent::Action) {
      // The only action taken here is a pick; its handles follow the five characters of "pick ",
      // so "pick 2A 2B" is handled like the typed line "2A 2B".
      if (event.text.rfind("pick ", 0) != 0) return cadhost::RefuseAction(event, "einer Objektwahl");
      handles = event.text.substr(5);
    }
    std::istringstream words(handles);
    std::string word;
    // Tells an empty line, which ends the selection, from a line whose words were all rejected,
    // after which the prompt comes again.
    bool any = false;
    while (words >> word) {
      any = true;
      const AcDbObjectId id = EntityOfHandle(word);
      if (id.isNull() || !Accepts(*filter, id)) {
        acutPrintf("\n0 gefunden");
        continue;
      }
      // An object named twice is kept once but still reported as found. The set keeps the order of
      // selection.
      if (std::find(selected.begin(), selected.end(), id) == selected.end()) {
        selected.push_back(id);
      }
      acutPrintf("\n1 gefunden");
      if (cadhost::uiHooks().highlight) cadhost::uiHooks().highlight(id.handle());
      if (mode->single) break;
    }
    // In single mode a rejected word does not end the prompt; the user is asked again until one
    // object is accepted or the line is empty.
    if (mode->single && !selected.empty()) break;
    if (!any) break;  // Enter ends the selection
  }
  if (selected.empty()) return RTERROR;
  NewSet(std::move(selected), set);
  return RTNORM;
}

int acedSSLength(const ads_name set, int32_t* length) {
  const auto* ids = FindSet(set);
  if (ids == nullptr || length == nullptr) return RTERROR;
  *length = static_cast<int32_t>(ids->size());
  return RTNORM;
}

// The index counts from 0, so a set of 3 takes 0 to 2. The sign is tested before the cast, which
// would turn a negative index into a huge one.
int acedSSName(const ads_name set, int32_t index, ads_name entity) {
  const auto* ids = FindSet(set);
  if (ids == nullptr || entity == nullptr || index < 0 ||
      static_cast<size_t>(index) >= ids->size()) {
    return RTERROR;
  }
  return acdbGetAdsName(entity, (*ids)[static_cast<size_t>(index)]) == Acad::eOk ? RTNORM
                                                                                 : RTERROR;
}

// Without a set a new one is made, empty when entity is null too. With a set the entity is added
// in place, and result receives the name of that same set, not of a copy.
int acedSSAdd(const ads_name entity, const ads_name set, ads_name result) {
  if (result == nullptr) return RTERROR;
  AcDbObjectId id;
  if (entity != nullptr && acdbGetObjectId(id, entity) != Acad::eOk) return RTERROR;
  if (set == nullptr) {
    std::vector<AcDbObjectId> ids;
    if (entity != nullptr) ids.push_back(id);
    NewSet(std::move(ids), result);
    return RTNORM;
  }
  auto* ids = FindSet(set);
  if (ids == nullptr) return RTERROR;
  // An entity already in the set is not added again, and the call still succeeds.
  if (entity != nullptr && std::find(ids->begin(), ids->end(), id) == ids->end()) {
    ids->push_back(id);
  }
  result[0] = set[0];
  result[1] = set[1];
  return RTNORM;
}

// Sets stay in memory until they are freed here. Freeing the same name twice gives RTERROR the
// second time.
int acedSSFree(const ads_name set) {
  if (FindSet(set) == nullptr) return RTERROR;
  Sets().sets.erase(set[0]);
  return RTNORM;
}

}  // extern "C"
