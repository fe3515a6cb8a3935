/*
 * Turns the text of a drawing into text whose records have handles, owners and subclass markers,
 * and repairs damage on the way. Rebuilder first cuts the text into groups and records and sorts
 * these into sections. It then plans handles, blocks, layouts and layers, and only after that
 * writes the sections. Records are addressed by index throughout, so the lists of groups and
 * records must not change once they are built, and their values point into the caller's text. New
 * handles come from one counter, which is why the header is written last and put in front.
 */
#include "dxf_rebuild.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "cad/dxf/document.h"
#include "cad/dxf/text_format.h"
#include "cad/dxf/tokenizer.h"
#include "dxf_r12_layout.h"
#include "os/text.h"

namespace dxf {
namespace {

constexpr uint64_t kNoHandle = 0;

// A group as the tokenizer found it; 16 bytes, as a file has millions of them. Its line
// follows from its place: every group takes two lines.
struct Group {
  // The bytes stay in the drawing text, so that text has to outlive the groups.
  const char* data = nullptr;
  uint32_t size = 0;
  int32_t code = 0;
  std::string_view value() const { return {data, size}; }
  std::string_view trimmed() const { return TrimBlanks(value()); }
};

// One record: its groups [first, end) in the group list; first is its 0 group.
struct Span {
  size_t first = 0;
  size_t end = 0;
  std::string_view type;  // the value of its 0 group, trimmed
};

// Versions compare as text, which works as both have six characters: "AC1009" is below "AC1015".
// Text of another length or beginning is below every version, so ReadHeader() refuses it.
bool IsVersionAtLeast(std::string_view version, std::string_view other) {
  return version.size() == 6 && version.starts_with("AC") && version >= other;
}

// Repairs by kind, in the order first met: "Handle ungültig, neu vergeben" (3-mal, zuerst Zeile 12).
class RepairLog {
 public:
  void Note(const std::string& kind, int line) {
    auto [entry, inserted] = counts_.try_emplace(kind, Entry{0, line, order_.size()});
    if (inserted) order_.push_back(kind);
    ++entry->second.count;
  }
  // Adds up single repairs: three replaced handles and one missing ENDSEC give 4, although Lines()
  // returns two entries.
  size_t Count() const {
    size_t count = 0;
    for (const auto& [kind, entry] : counts_) count += entry.count;
    return count;
  }
  // Goes by order_, as the map is sorted by text. A kind without a line loses only that part: "X"
  // when met once, "X (3-mal)" when met three times.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& kind : order_) {
      const Entry& entry = counts_.at(kind);
      const std::string where = entry.line > 0 ? "Zeile " + std::to_string(entry.line) : "";
      if (entry.count == 1) {
        lines.push_back(where.empty() ? kind : kind + " (" + where + ")");
      } else {
        lines.push_back(kind + " (" + std::to_string(entry.count) + "-mal" +
                        (where.empty() ? "" : ", zuerst " + where) + ")");
      }
    }
    return lines;
  }

 private:
  struct Entry {
    size_t count;
    int line;
    size_t order;
  };
  std::map<std::string, Entry> counts_;
  std::vector<std::string> order_;
};

// Writes groups in the layout most programs use: the code right-aligned in three columns.
class GroupWriter {
 public:
  // Builds the code lines once, so that Put() formats no numbers: 8 gets two blanks in front, 70
  // gets one and 330 none.
  explicit GroupWriter(std::string eol) : eol_(std::move(eol)) {
    codeLines_.resize(kMaxGroupCode + 1);
    for (int c = 0; c <= kMaxGroupCode; ++c) {
      const std::string digits = std::to_string(c);
      codeLines_[c] = std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits + eol_;
    }
  }
  // The value is appended as given. A line end inside it would shift the pairing of code and value
  // lines for everything after it.
  void Put(std::string& out, int code, std::string_view value) const {
    out.append(CodeLine(code));
    out.append(value);
    out.append(eol_);
  }
  void Put(std::string& out, const Group& group) const { Put(out, group.code, group.value()); }
  void PutHandle(std::string& out, int code, uint64_t handle) const {
    Put(out, code, FormatHandle(handle));
  }

 private:
  // The code line with its line end; the codes of groups in a record are 0 to 1071.
  const std::string& CodeLine(int code) const {
    // The cast turns a negative code into a huge number, so it fails the test just as a code that
    // is too high does, and neither indexes outside the table. Both are written as 999, a comment.
    return codeLines_[static_cast<size_t>(code) <= kMaxGroupCode ? code : 999];
  }
  std::string eol_;
  std::vector<std::string> codeLines_;
};

// The key for comparing names: blanks at the ends and case do not count. Sets such as layers_ hold
// folded names and have to be asked with one.
std::string Folded(std::string_view name) { return os::FoldCase(TrimBlanks(name)); }

// One object rebuilds one drawing: its members fill up during Run() and are not reset. It keeps
// references to the text and the report, which must outlive it.
class Rebuilder {
 public:
  Rebuilder(std::string_view text, RebuildMode mode, RebuildReport& report)
      : text_(text), mode_(mode), report_(report), writer_("\n") {}

  // The reading steps build on one another. Handles are planned before tables, blocks and objects
  // are read, because those take theirs from handles_. Circles are sought after missing blocks are
  // added, so that every block has its final index.
  std::string Run() {
    Tokenize();
    SplitRecords();
    ReadSections();
    ReadHeader();
    PlanHandles();
    ReadTables();
    ReadBlocks();
    AddMissingBlocks();
    ReadObjects();
    BreakInsertCircles();
    CollectLayers();
    // Filled once no more block records can be added, because SpaceOwner() accepts a named owner
    // only if it is in this set.
    for (const BlockRecord& record : blockRecords_) blockRecordHandles_.insert(record.handle);
    // The header names the handle seed, known once everything else is written.
    std::string body;
    body.reserve(2 * text_.size() + 4096);  // records of R12 grow by their handles and markers
    EmitTables(body);
    EmitBlocks(body);
    EmitEntities(body);
    EmitObjects(body);
    for (const SectionRecords& other : others_) EmitRaw(body, other);
    writer_.Put(body, 0, "EOF");
    std::string head;
    EmitHeader(head);
    EmitRaw(head, classes_);
    body.insert(0, head);  // within the room reserved: no second copy of the drawing
    std::string& out = body;
    // Read only now, as the writing steps note repairs too, such as merged tables and dropped
    // dictionary entries.
    report_.repairs = repairs_.Lines();
    report_.repairCount = repairs_.Count();
    report_.version = Version();
    return out;
  }

 private:
  struct SectionRecords {
    std::string name;
    size_t sectionRecord = std::string::npos;  // its SECTION record, npos when made here
    std::vector<size_t> records;               // between SECTION and ENDSEC
  };
  struct Table {
    std::string type;
    size_t record = std::string::npos;  // its TABLE record
    std::vector<size_t> entries;
    uint64_t handle = kNoHandle;
  };
  struct BlockRecord {
    std::string name;   // as written in the file
    uint64_t handle = kNoHandle;
    size_t record = std::string::npos;  // npos: made here
    uint64_t layout = kNoHandle;        // a layout made here for it
  };
  // A BLOCK of the file takes its handle from handles_, one made here from beginHandle; ENDBLK and
  // endHandle work the same way. A block whose ENDBLK was lost therefore has both a begin record
  // and an endHandle.
  struct Block {
    size_t begin = std::string::npos;  // BLOCK record; npos: made here
    size_t end = std::string::npos;    // ENDBLK record
    std::vector<size_t> entities;
    std::string name;
    uint64_t blockRecord = kNoHandle;
    uint64_t beginHandle = kNoHandle;  // for BLOCK and ENDBLK made here
    uint64_t endHandle = kNoHandle;
  };

  // ---- groups and records ----

  void Tokenize() {
    // A UTF-8 byte order mark is passed over, as it would otherwise become part of the first group
    // code.
    const size_t start = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    DxfTokenizer tokens(text_, start);
    DxfToken token;
    bool lastWasEof = false;
    groups_.reserve(text_.size() / 8);  // a group takes some 8 bytes or more
    try {
      while (tokens.Next(token)) {
        if (groups_.empty()) {
          // The line end of the first code line is used for the whole output, so the rebuilt text
          // keeps the style of the file.
          eol_ = token.codeEol.empty() ? "\n" : std::string(token.codeEol);
          writer_ = GroupWriter(eol_);
        }
        // A drawing starts with a 0 group or with comments. Any other first code means that the
        // text is no DXF, even if it splits into pairs.
        if (groups_.empty() && token.code != 0 && token.code != 999) throw DxfError(token.line, "keine DXF-Datei");
        if (token.code == 999 && (groups_.empty() || groups_.back().code == 999)) {
          groups_.push_back(GroupOf(token));  // comments before the first record
          continue;
        }
        groups_.push_back(GroupOf(token));
        lastWasEof = token.code == 0 && token.trimmed() == "EOF";
        if (lastWasEof) break;
      }
    } catch (const DxfError& error) {
      // If only comments came before the damage, there is no drawing to save and both modes refuse
      // it. Otherwise Recover goes on with the groups read so far.
      if (RealGroupCount() == 0) throw DxfError(error.line(), "keine DXF-Datei");
      if (mode_ != RebuildMode::Recover) throw;
      repairs_.Note("Datei ab einer beschädigten Gruppe abgeschnitten", error.line());
      DropPartialRecord();
    }
    // Asked again after the loop: the text may be empty or hold only comments, or
    // DropPartialRecord() may have taken its single record.
    if (RealGroupCount() == 0) throw DxfError(1, "keine DXF-Datei");
    if (lastWasEof) {
      // Empty lines after 0/EOF are accepted silently. Other data was not read at all, and its
      // loss is noted in both modes.
      if (TrimBlanks(text_.substr(tokens.offset())).find_first_not_of("\r\n\t ") != std::string::npos) {
        repairs_.Note("Daten nach 0/EOF verworfen", tokens.line());
      }
    } else if (!truncatedNoted_) {
      // Here the text stopped cleanly between two groups, which only Recover accepts. Run() writes
      // 0/EOF in any case, so nothing has to be added to groups_.
      if (mode_ != RebuildMode::Recover) throw DxfError(tokens.line(), "Datei endet vor 0/EOF (unvollständig)");
      repairs_.Note("Datei endet vor 0/EOF: Ende ergänzt", tokens.line());
    }
  }

  static Group GroupOf(const DxfToken& token) {
    return {token.value.data(), static_cast<uint32_t>(token.value.size()), token.code};
  }

  // Every group takes two lines, the first group's code is line 1.
  static int LineOfGroup(size_t group) { return static_cast<int>(2 * group + 1); }

  size_t RealGroupCount() const {
    return static_cast<size_t>(std::count_if(groups_.begin(), groups_.end(),
                                             [](const Group& g) { return g.code != 999; }));
  }

  // A record cut off by the damage is incomplete: what it held up to there is dropped.
  void DropPartialRecord() {
    // Keeps Tokenize() from noting the missing EOF on top of the damage that caused it.
    truncatedNoted_ = true;
    while (!groups_.empty() && groups_.back().code != 0) groups_.pop_back();
    // The 0 group goes as well. The header variables all belong to their SECTION record, so damage
    // among them removes that record, and Tokenize() then finds nothing left to rebuild.
    if (!groups_.empty()) groups_.pop_back();
  }

  void SplitRecords() {
    // Each 0 group ends the record before it and opens one that reaches to the end of the list
    // until the next 0 group shortens it. The last record thus needs no step of its own.
    for (size_t i = 0; i < groups_.size(); ++i) {
      if (groups_[i].code == 999 && records_.empty()) continue;
      if (groups_[i].code == 0) {
        if (!records_.empty()) records_.back().end = i;
        records_.push_back({i, groups_.size(), groups_[i].trimmed()});
      }
    }
  }

  std::string_view TypeOf(size_t record) const { return records_[record].type; }
  int LineOf(size_t record) const { return LineOfGroup(records_[record].first); }

  // The first own group with `code` (before extended data), or null.
  const Group* Find(size_t record, int code) const {
    // The first match wins, even where a code comes again below a later marker, so this suits only
    // codes whose first use is the one wanted.
    const Span& span = records_[record];
    for (size_t i = span.first + 1; i < span.end; ++i) {
      if (groups_[i].code >= 1000) break;
      if (groups_[i].code == code) return &groups_[i];
    }
    return nullptr;
  }

  // One marker among the own groups is enough; EmitRecord() then copies the record instead of
  // sorting its groups under new markers.
  bool HasMarkers(size_t record) const { return Find(record, 100) != nullptr; }

  // ---- sections ----

  void ReadSections() {
    SectionRecords* current = nullptr;
    // `current` is the section that takes the records, null outside any. A SECTION met while
    // another is open simply replaces it, so a lost ENDSEC costs no records.
    for (size_t r = 0; r < records_.size(); ++r) {
      const std::string_view type = TypeOf(r);
      if (type == "EOF") {
        if (current) repairs_.Note("ENDSEC fehlte", LineOf(r));
        break;
      }
      if (type == "SECTION") {
        if (current) repairs_.Note("ENDSEC fehlte", LineOf(r));
        const Group* name = Find(r, 2);
        // For an unknown name this points into others_, whose elements may move when one is added.
        // That happens only at a SECTION, where the pointer is set anew.
        current = &SectionNamed(name ? std::string(name->trimmed()) : std::string(), r);
        continue;
      }
      if (type == "ENDSEC") {
        if (!current) repairs_.Note("überzähliges ENDSEC entfernt", LineOf(r));
        current = nullptr;
        continue;
      }
      // A record skipped here is in no section's list, so no later step sees it and it gets no
      // handle.
      if (!current) {
        repairs_.Note("Datensatz außerhalb eines Abschnitts entfernt", LineOf(r));
        continue;
      }
      current->records.push_back(r);
    }
  }

  // Names have to match exactly. A second section of a known name adds its records to the first,
  // whose SECTION record stays in use. Sections with other names are kept apart, even when two
  // share a name.
  SectionRecords& SectionNamed(const std::string& name, size_t record) {
    SectionRecords* section = nullptr;
    if (name == "HEADER") section = &header_;
    if (name == "CLASSES") section = &classes_;
    if (name == "TABLES") section = &tables_;
    if (name == "BLOCKS") section = &blocks_;
    if (name == "ENTITIES") section = &entities_;
    if (name == "OBJECTS") section = &objects_;
    if (!section) {
      others_.push_back({});
      section = &others_.back();
    } else if (section->sectionRecord != std::string::npos) {
      repairs_.Note("Abschnitt " + Printable(name) + " doppelt: zusammengeführt", LineOf(record));
    }
    section->name = name;
    if (section->sectionRecord == std::string::npos) section->sectionRecord = record;
    return *section;
  }

  // ---- header ----

  void ReadHeader() {
    // The variables are groups of the SECTION record itself, as no 0 group stands between them.
    // Without a HEADER the version stays empty, which is accepted.
    if (header_.sectionRecord == std::string::npos) return;
    const Span& span = records_[header_.sectionRecord];
    std::string_view variable;
    for (size_t i = span.first + 1; i < span.end; ++i) {
      const Group& group = groups_[i];
      if (group.code == 9) {
        variable = group.trimmed();
        continue;
      }
      if (variable == "$ACADVER" && group.code == 1) sourceVersion_ = std::string(group.trimmed());
      // An unreadable seed counts as 0; PlanHandles() then goes by the highest handle alone.
      if (variable == "$HANDSEED" && group.code == 5) seed_ = ParseHandle(group.value()).value_or(0);
    }
    report_.sourceVersion = sourceVersion_;
    // An empty version passes, but text that is no version at all is refused. The report already
    // has the version by now, so the caller can name it when this throws.
    if (!sourceVersion_.empty() && !IsVersionAtLeast(sourceVersion_, "AC1001")) {
      throw DxfError(LineOf(header_.sectionRecord),
                     "DXF-Version " + Printable(sourceVersion_) + " wird nicht unterstützt");
    }
    if (IsVersionAtLeast(sourceVersion_, "AC1033")) {
      throw DxfError(LineOf(header_.sectionRecord), "DXF-Version " + Printable(sourceVersion_) +
                                                        " wird nicht unterstützt (nur bis R2018)");
    }
  }

  std::string Version() const {
    // A version in this list is kept. Any other that got this far, such as AC1009, AC1014 or none,
    // becomes AC1015, the form EmitUpgraded() writes.
    static constexpr std::string_view kWritten[] = {"AC1015", "AC1018", "AC1021",
                                                    "AC1024", "AC1027", "AC1032"};
    for (const std::string_view known : kWritten) {
      if (sourceVersion_ == known) return sourceVersion_;
    }
    return "AC1015";
  }

  // $ACADVER goes first and $HANDSEED last, both with new values; the file's own are skipped
  // together with their groups up to the next 9. It needs the final nextHandle_, so it has to run
  // after every step that may call NewHandle().
  void EmitHeader(std::string& out) const {
    writer_.Put(out, 0, "SECTION");
    writer_.Put(out, 2, "HEADER");
    bool codePageSeen = false;
    writer_.Put(out, 9, "$ACADVER");
    writer_.Put(out, 1, Version());
    if (header_.sectionRecord != std::string::npos) {
      const Span& span = records_[header_.sectionRecord];
      bool skip = false;
      for (size_t i = span.first + 1; i < span.end; ++i) {
        const Group& group = groups_[i];
        // Only the group right after SECTION is the name. A 2 group further on is the value of a
        // variable and has to be copied.
        if (group.code == 2 && i == span.first + 1) continue;  // the section's name
        if (group.code == 9) {
          const std::string_view variable = group.trimmed();
          skip = variable == "$ACADVER" || variable == "$HANDSEED";
          codePageSeen = codePageSeen || variable == "$DWGCODEPAGE";
        }
        if (!skip) writer_.Put(out, group);
      }
    }
    if (!codePageSeen) {
      writer_.Put(out, 9, "$DWGCODEPAGE");
      writer_.Put(out, 3, "ANSI_1252");
    }
    writer_.Put(out, 9, "$HANDSEED");
    writer_.PutHandle(out, 5, nextHandle_);
    writer_.Put(out, 0, "ENDSEC");
  }

  // Copies handles as they stand, so it serves only CLASSES and the sections with other names.
  // ENDSEC is written anew, because ReadSections() keeps no record of it.
  void EmitRaw(std::string& out, const SectionRecords& section) const {
    if (section.sectionRecord == std::string::npos) return;
    EmitRecordAsIs(out, section.sectionRecord);
    for (const size_t r : section.records) EmitRecordAsIs(out, r);
    writer_.Put(out, 0, "ENDSEC");
  }

  void EmitRecordAsIs(std::string& out, size_t record) const {
    const Span& span = records_[record];
    for (size_t i = span.first; i < span.end; ++i) writer_.Put(out, groups_[i]);
  }

  // ---- handles ----

  // The group holding the record's handle: 5 (105 in DIMSTYLE records, where 5 is the
  // R12 arrow block) before the first marker and outside 102 braces.
  size_t HandleGroup(size_t record) const {
    // The result is an index, not a value, so that EmitMarked() can replace just this group. npos
    // means that the record has no handle and PlanHandles() gives it one.
    const Span& span = records_[record];
    const int code = TypeOf(record) == "DIMSTYLE" ? 105 : 5;
    int braces = 0;
    for (size_t i = span.first + 1; i < span.end; ++i) {
      const Group& group = groups_[i];
      if (group.code == 100 || group.code >= 1000) break;
      if (group.code == 102) braces += group.trimmed().starts_with("{") ? 1 : -1;
      if (braces == 0 && group.code == code) return i;
    }
    return std::string::npos;
  }

  // The owner group: the first 330 outside 102 braces before the first marker.
  size_t OwnerGroup(size_t record) const {
    // Braces enclose handles of other objects. With 102 "{ACAD_REACTORS", 330 "1F", 102 "}", 330
    // "2", the count is 1 at the first 330 and 0 again at the second, which is the owner.
    const Span& span = records_[record];
    int braces = 0;
    for (size_t i = span.first + 1; i < span.end; ++i) {
      const Group& group = groups_[i];
      if (group.code == 100 || group.code >= 1000) break;
      if (group.code == 102) braces += group.trimmed().starts_with("{") ? 1 : -1;
      if (braces == 0 && group.code == 330) return i;
    }
    return std::string::npos;
  }

  // Every record that gets a planned handle, tables first and objects last. ENDTAB is left out, as
  // EmitTable() writes it without one.
  std::vector<size_t> ObjectRecords() const {
    std::vector<size_t> all;
    for (const SectionRecords* section : {&tables_, &blocks_, &entities_, &objects_}) {
      for (const size_t r : section->records) {
        if (TypeOf(r) != "ENDTAB") all.push_back(r);
      }
    }
    return all;
  }

  // Keeps every valid handle that is the first of its value; the others get new ones.
  void PlanHandles() {
    handles_.assign(records_.size(), kNoHandle);
    // Why a record gets a new handle, by record: none (it has one), missing, or a repair.
    std::vector<const char*> renew(records_.size(), nullptr);
    static const char* const kMissing = "";
    std::vector<std::pair<uint64_t, size_t>> valid;
    const std::vector<size_t> objects = ObjectRecords();
    for (const size_t r : objects) {
      const size_t index = HandleGroup(r);
      if (index == std::string::npos) {
        renew[r] = kMissing;
        continue;
      }
      const std::optional<uint64_t> handle = ParseHandle(groups_[index].value());
      if (!handle || *handle == 0) {
        renew[r] = groups_[index].trimmed().empty() ? "leeres Handle ersetzt" : "ungültiges Handle ersetzt";
        continue;
      }
      valid.emplace_back(*handle, r);
    }
    // Sorts by handle, then by record index, so equal handles lie side by side with the earliest
    // record first. If records 12 and 40 both have 2F, 12 keeps it and 40 gets a new one;
    // references to 2F go on meaning record 12.
    std::sort(valid.begin(), valid.end());
    uint64_t highest = 0;
    for (size_t i = 0; i < valid.size(); ++i) {
      if (i > 0 && valid[i].first == valid[i - 1].first) {
        renew[valid[i].second] = "doppeltes Handle ersetzt";
        continue;
      }
      handles_[valid[i].second] = valid[i].first;
      // Appended in rising order, which the binary search in Exists() needs. Handles given out
      // later are not in this list.
      known_.push_back(valid[i].first);
      highest = valid[i].first;
    }
    // Starts above the highest handle even where the header's seed is too low: highest 2F and seed
    // 20 give 30, while seed 100 gives 100. As it is at least 1, 0 stays free to mean no handle.
    nextHandle_ = std::max(highest + 1, seed_);
    // New handles in the order of the records, so that a file without any gets rising ones.
    for (const size_t r : objects) {
      if (!renew[r]) continue;
      handles_[r] = NewHandle();
      // A record that simply had no handle is not a repair, as R12 files need not have any.
      // kMissing is told from the other texts by its address.
      if (renew[r] != kMissing) repairs_.Note(renew[r], LineOf(r));
    }
  }

  uint64_t NewHandle() { return nextHandle_++; }

  // True for a handle that a record of the file has (after duplicates were renumbered).
  bool Exists(uint64_t handle) const { return std::binary_search(known_.begin(), known_.end(), handle); }

  // Nothing when there is no owner group, 0 when its value cannot be read, otherwise the handle.
  // Whether a record has that handle is for the caller to ask.
  std::optional<uint64_t> OwnerNamed(size_t record) const {
    const size_t index = OwnerGroup(record);
    if (index == std::string::npos) return std::nullopt;
    return ParseHandle(groups_[index].value()).value_or(0);
  }

  // ---- tables ----

  void ReadTables() {
    // Lets EmitUpgraded() tell table entries from entities by where they stand and not by type
    // name alone.
    inTables_.assign(records_.size(), false);
    for (const size_t r : tables_.records) inTables_[r] = true;
    Table* current = nullptr;
    for (const size_t r : tables_.records) {
      const std::string_view type = TypeOf(r);
      if (type == "TABLE") {
        if (current) repairs_.Note("ENDTAB fehlte", LineOf(r));
        const Group* name = Find(r, 2);
        tables_List_.push_back({name ? std::string(name->trimmed()) : std::string(), r, {}, handles_[r]});
        // The list may move its elements when it grows, but it grows only at a TABLE, where this
        // pointer is set again.
        current = &tables_List_.back();
        continue;
      }
      if (type == "ENDTAB") {
        current = nullptr;
        continue;
      }
      if (!current) {
        repairs_.Note("Tabelleneintrag außerhalb von TABLE und ENDTAB entfernt", LineOf(r));
        continue;
      }
      current->entries.push_back(r);
      const Group* name = Find(r, 2);
      const std::string entryName = name ? std::string(name->trimmed()) : std::string();
      if (type == "BLOCK_RECORD") {
        // Takes the planned handle, which differs from the one in the text if that was invalid or
        // a duplicate. The layout stays empty unless ReadObjects() has to make layouts.
        blockRecords_.push_back({entryName, handles_[r], r, kNoHandle});
      } else if (type == "LAYER") {
        layers_.insert(Folded(entryName));
      } else if (type == "LTYPE") {
        linetypes_.insert(Folded(entryName));
      } else if (type == "STYLE") {
        styles_.insert(Folded(entryName));
      } else if (type == "APPID") {
        appIds_.insert(Folded(entryName));
      } else if (type == "DIMSTYLE") {
        dimStyles_.insert(Folded(entryName));
      }
    }
    // Taken before any block record is made here. A file of R12 has none, and adding them all is
    // then ordinary conversion that needs no note.
    hadBlockRecords_ = !blockRecords_.empty();
  }

  BlockRecord* BlockRecordNamed(std::string_view name) {
    const std::string folded = Folded(name);
    for (BlockRecord& record : blockRecords_) {
      if (Folded(record.name) == folded) return &record;
    }
    return nullptr;
  }

  BlockRecord* BlockRecordOfHandle(uint64_t handle) {
    for (BlockRecord& record : blockRecords_) {
      if (record.handle == handle) return &record;
    }
    return nullptr;
  }

  // A block record for `name`; a new one is a repair where the file has block records and
  // `repair` says the drawing needs it (model and paper space are made silently, as the
  // reader takes a drawing without them).
  BlockRecord& EnsureBlockRecord(const std::string& name, int line, bool repair = true) {
    if (BlockRecord* found = BlockRecordNamed(name)) return *found;
    if (hadBlockRecords_ && repair) repairs_.Note("Blockeintrag " + Printable(name) + " ergänzt", line);
    // Having no record of the file marks it for EmitDefaultEntries(), which writes it at the end
    // of its table.
    blockRecords_.push_back({name, NewHandle(), std::string::npos, kNoHandle});
    return blockRecords_.back();
  }

  // ---- blocks ----

  // The names R12 gives model and paper space.
  static std::string SpaceName(std::string_view name) {
    // Both spellings, in any case, lead to one name, so EmitBlockBegin() can compare with
    // "*Paper_Space" exactly. Other names lose only the blanks at their ends.
    const std::string folded = Folded(name);
    if (folded == "$model_space" || folded == "*model_space") return "*Model_Space";
    if (folded == "$paper_space" || folded == "*paper_space") return "*Paper_Space";
    return std::string(TrimBlanks(name));
  }

  void ReadBlocks() {
    Block* current = nullptr;
    // `current` points to the last element of blockList_ and is set again after each push_back. A
    // BLOCK inside an open block ends that one, which keeps its entities and has `end` at npos.
    for (const size_t r : blocks_.records) {
      const std::string_view type = TypeOf(r);
      if (type == "BLOCK") {
        if (current) repairs_.Note("ENDBLK fehlte", LineOf(r));
        blockList_.push_back({});
        current = &blockList_.back();
        current->begin = r;
        NameBlock(*current, r);
        continue;
      }
      if (type == "ENDBLK") {
        if (current) {
          current->end = r;
        } else {
          repairs_.Note("ENDBLK ohne BLOCK entfernt", LineOf(r));
        }
        current = nullptr;
        continue;
      }
      if (!current) {
        repairs_.Note("Objekt außerhalb von BLOCK und ENDBLK entfernt", LineOf(r));
        continue;
      }
      current->entities.push_back(r);
    }
    for (Block& block : blockList_) {
      // Blocks that lost their ENDBLK get a handle for the one EmitBlocks() adds.
      if (block.end == std::string::npos) block.endHandle = NewHandle();
    }
  }

  // Takes the name from the BLOCK, else from the block record its owner group names, else makes
  // one up. It then ties the block to the block record of that name, adding one where there is
  // none.
  void NameBlock(Block& block, size_t record) {
    const Group* nameGroup = Find(record, 2);
    std::string name = nameGroup ? SpaceName(nameGroup->value()) : std::string();
    const std::optional<uint64_t> owner = OwnerNamed(record);
    BlockRecord* named = owner ? BlockRecordOfHandle(*owner) : nullptr;
    if (name.empty() && named && !TrimBlanks(named->name).empty()) name = named->name;
    if (name.empty()) {
      name = "REPARIERT_" + std::to_string(++unnamedBlocks_);
      repairs_.Note("Block ohne Namen: " + name + " genannt", LineOf(record));
      // The nameless block record takes the new name, so that EnsureBlockRecord() finds it below
      // instead of adding a second one.
      if (named && TrimBlanks(named->name).empty()) named->name = name;
    }
    // The block being named is already the last in the list, hence the - 1. Case does not count:
    // after "Stuhl", a block "STUHL" becomes "STUHL_1" if it is the first duplicate, and INSERTs
    // go on meaning the earlier block.
    if (std::any_of(blockList_.begin(), blockList_.end() - 1,
                    [&](const Block& other) { return Folded(other.name) == Folded(name); })) {
      const std::string renamed = name + "_" + std::to_string(++duplicateBlocks_);
      repairs_.Note("Blockname " + Printable(name) + " doppelt: " + Printable(renamed) + " genannt",
                    LineOf(record));
      name = renamed;
    }
    block.name = name;
    block.blockRecord = EnsureBlockRecord(name, LineOf(record)).handle;
  }

  Block* BlockNamed(std::string_view name) {
    const std::string folded = Folded(name);
    for (Block& block : blockList_) {
      if (Folded(block.name) == folded) return &block;
    }
    return nullptr;
  }

  Block& AddBlock(const std::string& name, int line, bool repair) {
    if (repair) repairs_.Note("Block " + Printable(name) + " fehlte: leer angelegt", line);
    blockList_.push_back({});
    Block& block = blockList_.back();
    block.name = name;
    block.blockRecord = EnsureBlockRecord(name, line, repair).handle;
    block.beginHandle = NewHandle();
    block.endHandle = NewHandle();
    return block;
  }

  // Model and paper space, and every block an INSERT names, exist after this. Block
  // records without a block get an empty one.
  void AddMissingBlocks() {
    // Later steps rely on both spaces: EmitEntityList() and BlockNamedRecord() use their block
    // records without testing for null.
    if (!BlockNamed("*Model_Space")) AddBlock("*Model_Space", 0, false);
    if (!BlockNamed("*Paper_Space")) AddBlock("*Paper_Space", 0, false);
    // The names are collected before any block is made, because AddBlock() enlarges blockList_ and
    // would break a loop running over it.
    std::vector<std::pair<std::string, int>> inserted;
    auto collect = [&](size_t r) {
      if (TypeOf(r) != "INSERT") return;
      const Group* name = Find(r, 2);
      if (name) inserted.emplace_back(std::string(name->trimmed()), LineOf(r));
    };
    for (const Block& block : blockList_) {
      for (const size_t r : block.entities) collect(r);
    }
    for (const size_t r : entities_.records) collect(r);
    std::unordered_set<std::string> seen;
    for (const auto& [name, line] : inserted) {
      // A missing block that a hundred INSERTs name is made once and noted once, with the line of
      // the first INSERT collected.
      if (!seen.insert(Folded(name)).second) continue;
      if (!BlockNamed(name)) AddBlock(name.empty() ? "REPARIERT_LEER" : name, line, true);
    }
    // Goes through a copy, so that the loop does not depend on what AddBlock() does to
    // blockRecords_. These blocks are made without a note.
    for (const BlockRecord& record : std::deque<BlockRecord>(blockRecords_)) {
      if (!TrimBlanks(record.name).empty() && !BlockNamed(record.name)) {
        AddBlock(record.name, record.record == std::string::npos ? 0 : LineOf(record.record), false);
      }
    }
  }

  // ---- objects ----

  void ReadObjects() {
    // The first DICTIONARY of the section counts as the root, which is its place in DXF.
    for (const size_t r : objects_.records) {
      if (TypeOf(r) == "DICTIONARY") {
        root_ = r;
        break;
      }
    }
    rootHandle_ = root_ == std::string::npos ? NewHandle() : handles_[root_];
    if (root_ != std::string::npos) {
      // An entry that names no existing record counts as missing. EmitMarked() leaves it out and
      // AppendRootEntries() adds the new one, so the name does not appear twice.
      groupDictionary_ = EntryOf(root_, "ACAD_GROUP");
      layoutDictionary_ = EntryOf(root_, "ACAD_LAYOUT");
    }
    if (groupDictionary_ == kNoHandle) {
      groupDictionary_ = NewHandle();
      makeGroupDictionary_ = true;
    }
    if (layoutDictionary_ == kNoHandle) {
      layoutDictionary_ = NewHandle();
      makeLayouts_ = true;
      // Given out here because three places must agree on them: the 340 group of the block record,
      // the layout dictionary and the LAYOUT object itself.
      BlockNamedRecord("*Model_Space").layout = NewHandle();
      BlockNamedRecord("*Paper_Space").layout = NewHandle();
    }
  }

  BlockRecord& BlockNamedRecord(std::string_view name) { return *BlockRecordNamed(name); }

  // An entry is a name in group 3 with its handle right behind it, so the loop stops one group
  // early to keep the look ahead inside the record. The first entry of that name decides, even if
  // its handle leads nowhere.
  uint64_t EntryOf(size_t dictionary, std::string_view name) const {
    const Span& span = records_[dictionary];
    for (size_t i = span.first + 1; i + 1 < span.end; ++i) {
      if (groups_[i].code == 3 && groups_[i].trimmed() == name &&
          (groups_[i + 1].code == 350 || groups_[i + 1].code == 360)) {
        const uint64_t handle = ParseHandle(groups_[i + 1].value()).value_or(0);
        return Exists(handle) ? handle : kNoHandle;
      }
    }
    return kNoHandle;
  }

  // ---- emitting records ----

  // A record that has subclass markers (or is no entity or table entry): its groups as they
  // are, with the handle and owner set, dictionary entries that name nothing left out, and `rename` for group 2 (and 3 of
  // a BLOCK).
  void EmitMarked(std::string& out, size_t record, uint64_t owner, const std::string* rename = nullptr,
                  uint64_t layout = kNoHandle) {
    const Span& span = records_[record];
    // Handle and owner are recognised by index and not by code, since 5 and 330 may come again
    // further on with other meanings.
    const size_t handleGroup = HandleGroup(record);
    const size_t ownerGroup = OwnerGroup(record);
    const bool dictionary = TypeOf(record) == "DICTIONARY";
    const bool isBlock = TypeOf(record) == "BLOCK";
    const bool isTable = TypeOf(record) == "TABLE";
    writer_.Put(out, groups_[span.first]);
    size_t i = span.first + 1;
    if (isTable && i < span.end && groups_[i].code == 2) writer_.Put(out, groups_[i++]);
    writer_.PutHandle(out, TypeOf(record) == "DIMSTYLE" ? 105 : 5, handles_[record]);
    // A missing owner is put right after the handle; an existing one is replaced where it stands.
    // Either way one owner group comes before the first marker.
    if (ownerGroup == std::string::npos) writer_.PutHandle(out, 330, owner);
    bool layoutSeen = false;
    for (; i < span.end; ++i) {
      const Group& group = groups_[i];
      if (i == handleGroup) continue;
      if (i == ownerGroup) {
        writer_.PutHandle(out, 330, owner);
        continue;
      }
      // A BLOCK holds its name in 2 and again in 3, and both have to change together.
      if (rename && (group.code == 2 || (isBlock && group.code == 3))) {
        writer_.Put(out, group.code, *rename);
        continue;
      }
      // Replaces the old layout handle in its place; only if there was none is a 340 group added
      // at the end.
      if (layout != kNoHandle && group.code == 340) {
        writer_.PutHandle(out, 340, layout);
        layoutSeen = true;
        continue;
      }
      if (dictionary && group.code == 3 && i + 1 < span.end &&
          (groups_[i + 1].code == 350 || groups_[i + 1].code == 360)) {
        const uint64_t target = ParseHandle(groups_[i + 1].value()).value_or(0);
        // Name and handle have to go together: a name left behind would be paired with whatever
        // group comes next. The extra step skips the handle.
        if (!Exists(target)) {
          repairs_.Note("Verzeichniseintrag ohne Objekt entfernt", LineOfGroup(i + 1));
          ++i;
          continue;
        }
      }
      writer_.Put(out, group);
    }
    if (layout != kNoHandle && !layoutSeen) writer_.PutHandle(out, 340, layout);
    if (dictionary && record == root_) AppendRootEntries(out);
  }

  void AppendRootEntries(std::string& out) const {
    if (makeGroupDictionary_) {
      writer_.Put(out, 3, "ACAD_GROUP");
      writer_.PutHandle(out, 350, groupDictionary_);
    }
    if (makeLayouts_) {
      writer_.Put(out, 3, "ACAD_LAYOUT");
      writer_.PutHandle(out, 350, layoutDictionary_);
    }
  }

  // A record of R12 and older, which has no subclass markers: written as R2000 has it.
  void EmitUpgraded(std::string& out, size_t record, uint64_t owner, const std::string* rename = nullptr,
                    uint64_t layout = kNoHandle) {
    // The own groups are gone through once for each marker, and every pass writes those that
    // belong below it, in file order. An ARC with 8, 10, 20, 30, 40, 50, 51 gets 8 below
    // AcDbEntity, 10 to 40 below AcDbCircle, and 50 and 51 below AcDbArc.
    const Span& span = records_[record];
    const std::string_view type = TypeOf(record);
    const size_t handleGroup = HandleGroup(record);
    writer_.Put(out, groups_[span.first]);
    // Where extended data begins. It is kept out of the passes because it has to follow all the
    // markers.
    size_t xdata = span.end;
    for (size_t i = span.first + 1; i < span.end; ++i) {
      if (groups_[i].code >= 1000) {
        xdata = i;
        break;
      }
    }
    const bool dimStyle = type == "DIMSTYLE";
    const bool block = type == "BLOCK";
    auto skip = [&](size_t i) {
      // Handle and owner are written ahead of the markers, so copying them here would give them
      // twice.
      if (i == handleGroup || groups_[i].code == 330) return true;
      // A DIMSTYLE has its handle in 105; its R12 groups 5, 6 and 7 are not carried over.
      return dimStyle && (groups_[i].code == 5 || groups_[i].code == 6 || groups_[i].code == 7);
    };
    auto put = [&](const Group& group) {
      if (rename && (group.code == 2 || (block && group.code == 3))) {
        writer_.Put(out, group.code, *rename);
      } else {
        writer_.Put(out, group);
      }
    };
    writer_.PutHandle(out, dimStyle ? 105 : 5, handles_[record]);
    writer_.PutHandle(out, 330, owner);
    const char* marker = inTables_[record] ? TableRecordMarker(type) : nullptr;
    if (marker) {
      writer_.Put(out, 100, "AcDbSymbolTableRecord");
      writer_.Put(out, 100, marker);
      for (size_t i = span.first + 1; i < xdata; ++i) {
        if (!skip(i)) put(groups_[i]);
      }
      if (layout != kNoHandle) writer_.PutHandle(out, 340, layout);
    } else {
      writer_.Put(out, 100, "AcDbEntity");
      for (size_t i = span.first + 1; i < xdata; ++i) {
        if (!skip(i) && IsCommonEntityCode(groups_[i].code)) writer_.Put(out, groups_[i]);
      }
      // Called once per record, as it also stores a POLYLINE's flags for the vertices that follow.
      const EntityLayout entityLayout = LayoutOf(record);
      if (entityLayout.marker) writer_.Put(out, 100, entityLayout.marker);
      auto inSecond = [&](int code) { return entityLayout.InSecond(code); };
      for (size_t i = span.first + 1; i < xdata; ++i) {
        const Group& group = groups_[i];
        // Whatever is neither common nor claimed by the second marker stays below the first, so
        // groups with unknown codes are kept too.
        if (!skip(i) && !IsCommonEntityCode(group.code) && !inSecond(group.code)) put(group);
      }
      if (entityLayout.second) {
        writer_.Put(out, 100, entityLayout.second);
        for (size_t i = span.first + 1; i < xdata; ++i) {
          if (!skip(i) && !IsCommonEntityCode(groups_[i].code) && inSecond(groups_[i].code)) put(groups_[i]);
        }
      }
    }
    for (size_t i = xdata; i < span.end; ++i) writer_.Put(out, groups_[i]);
  }

  int64_t IntegerGroup(size_t record, int code) const {
    const Group* group = Find(record, code);
    // A missing group and an unreadable one both give 0, which means that no flag is set.
    return group ? ParseInteger(group->value()).value_or(0) : 0;
  }

  // The markers of an R12 entity record; a POLYLINE's flags are kept for its vertices.
  EntityLayout LayoutOf(size_t record) {
    const std::string_view type = TypeOf(record);
    const int64_t flags = LayoutDependsOnFlags(type) ? IntegerGroup(record, 70) : 0;
    // Works only because EmitEntityList() writes the vertices directly after their POLYLINE,
    // before another one can replace the flags.
    if (type == "POLYLINE") polylineFlags_ = flags;
    return EntityLayoutOf(type, flags, polylineFlags_);
  }

  void EmitRecord(std::string& out, size_t record, uint64_t owner, const std::string* rename = nullptr,
                  uint64_t layout = kNoHandle) {
    // Decided for each record and not by the version of the file, so a file that mixes both forms
    // is handled too.
    if (HasMarkers(record)) {
      EmitMarked(out, record, owner, rename, layout);
    } else {
      EmitUpgraded(out, record, owner, rename, layout);
    }
  }

  // ---- tables ----

  void EmitTables(std::string& out) {
    writer_.Put(out, 0, "SECTION");
    writer_.Put(out, 2, "TABLES");
    // The first loop only notes repeated tables. The second writes each type once, where it first
    // occurs, and the third adds the required types still lacking; `done` is shared by both so
    // that no type comes twice.
    std::unordered_set<std::string> written;
    for (const Table& table : tables_List_) {
      if (!written.insert(table.type).second) {
        repairs_.Note("Tabelle " + Printable(table.type) + " doppelt: zusammengeführt", LineOf(table.record));
      }
    }
    std::unordered_set<std::string> done;
    for (const Table& table : tables_List_) {
      if (done.insert(table.type).second) EmitTable(out, table.type);
    }
    for (const std::string_view type : RequiredTables()) {
      if (done.insert(std::string(type)).second) EmitTable(out, std::string(type));
    }
    writer_.Put(out, 0, "ENDSEC");
  }

  void EmitTable(std::string& out, const std::string& type) {
    // Tables of the same type are merged: the entries keep their file order and the result has the
    // handle of the first table.
    const Table* first = nullptr;
    std::vector<size_t> entries;
    for (const Table& table : tables_List_) {
      if (table.type != type) continue;
      if (!first) first = &table;
      entries.insert(entries.end(), table.entries.begin(), table.entries.end());
    }
    const uint64_t handle = first ? first->handle : NewHandle();
    // The entries are written aside first, because group 70 comes before them and has to count
    // those EmitDefaultEntries() adds as well: three of the file and one made give 4.
    std::string body;
    for (const size_t r : entries) {
      if (type == "BLOCK_RECORD") {
        BlockRecord* record = BlockRecordOfHandle(handles_[r]);
        const Group* name = Find(r, 2);
        const std::string written(TrimBlanks(name ? name->value() : std::string_view()));
        // The two differ only where NameBlock() gave a nameless block record its block's name.
        const std::string* rename = record && record->name != written ? &record->name : nullptr;
        EmitRecord(body, r, handle, rename, record ? record->layout : kNoHandle);
      } else {
        EmitRecord(body, r, handle);
      }
    }
    const size_t made = EmitDefaultEntries(body, type, handle);
    writer_.Put(out, 0, "TABLE");
    writer_.Put(out, 2, type);
    writer_.PutHandle(out, 5, handle);
    writer_.PutHandle(out, 330, 0);
    writer_.Put(out, 100, "AcDbSymbolTable");
    writer_.Put(out, 70, std::to_string(entries.size() + made));
    if (type == "DIMSTYLE") writer_.Put(out, 100, "AcDbDimStyleTable");
    out += body;
    writer_.Put(out, 0, "ENDTAB");
  }

  // Without a handle the entry gets a new one. Block records pass theirs, because blocks and
  // entities already name it as their owner.
  void EntryHead(std::string& out, const char* type, uint64_t owner, const char* marker,
                 uint64_t handle = kNoHandle) {
    writer_.Put(out, 0, type);
    writer_.PutHandle(out, std::string_view(type) == "DIMSTYLE" ? 105 : 5,
                      handle == kNoHandle ? NewHandle() : handle);
    writer_.PutHandle(out, 330, owner);
    writer_.Put(out, 100, "AcDbSymbolTableRecord");
    writer_.Put(out, 100, marker);
  }

  // Entries DXF readers expect in every drawing, and layers that entities name but the
  // file does not define (R12 makes them as they are used). Returns how many were made.
  size_t EmitDefaultEntries(std::string& out, const std::string& type, uint64_t table) {
    size_t made = 0;
    if (type == "BLOCK_RECORD") {
      for (const BlockRecord& record : blockRecords_) {
        // EmitTable() has written the records of the file; only those made here are left.
        if (record.record != std::string::npos) continue;
        EntryHead(out, "BLOCK_RECORD", table, "AcDbBlockTableRecord", record.handle);
        writer_.Put(out, 2, record.name);
        if (record.layout != kNoHandle) writer_.PutHandle(out, 340, record.layout);
        ++made;
      }
    } else if (type == "LTYPE") {
      for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
        // The set holds folded names, so a BYLAYER in the file is enough and no second spelling is
        // added.
        if (linetypes_.count(Folded(name))) continue;
        EntryHead(out, "LTYPE", table, "AcDbLinetypeTableRecord");
        writer_.Put(out, 2, name);
        writer_.Put(out, 70, "0");
        writer_.Put(out, 3, std::string_view(name) == "Continuous" ? "Solid line" : "");
        writer_.Put(out, 72, "65");
        writer_.Put(out, 73, "0");
        writer_.Put(out, 40, "0.0");
        ++made;
      }
    } else if (type == "LAYER") {
      // Layer 0 comes first. insert() tests and remembers in one step, so the used names "Wall"
      // and "WALL" give one layer in the spelling met first.
      std::vector<std::string> names{"0"};
      for (const std::string& used : usedLayers_) names.push_back(used);
      for (const std::string& name : names) {
        if (!layers_.insert(Folded(name)).second) continue;
        EntryHead(out, "LAYER", table, "AcDbLayerTableRecord");
        writer_.Put(out, 2, name);
        writer_.Put(out, 70, "0");
        writer_.Put(out, 62, "7");
        writer_.Put(out, 6, "Continuous");
        ++made;
      }
    } else if (type == "STYLE") {
      // The sets hold folded names, so the name asked for has to be in lower case here and in the
      // branches below.
      if (!styles_.count("standard")) {
        EntryHead(out, "STYLE", table, "AcDbTextStyleTableRecord");
        for (const auto& [code, value] : std::initializer_list<std::pair<int, const char*>>{
                 {2, "Standard"}, {70, "0"}, {40, "0.0"}, {41, "1.0"}, {50, "0.0"}, {71, "0"},
                 {42, "2.5"}, {3, "txt"}, {4, ""}}) {
          writer_.Put(out, code, value);
        }
        ++made;
      }
    } else if (type == "APPID") {
      if (!appIds_.count("acad")) {
        EntryHead(out, "APPID", table, "AcDbRegAppTableRecord");
        writer_.Put(out, 2, "ACAD");
        writer_.Put(out, 70, "0");
        ++made;
      }
    } else if (type == "DIMSTYLE") {
      if (!dimStyles_.count("standard")) {
        EntryHead(out, "DIMSTYLE", table, "AcDbDimStyleTableRecord");
        writer_.Put(out, 2, "Standard");
        writer_.Put(out, 70, "0");
        ++made;
      }
    } else if (type == "VPORT") {
      // Goes through every VPORT table, since the active viewport may stand in a later one that is
      // merged into the first.
      bool active = false;
      for (const Table& t : tables_List_) {
        if (t.type != "VPORT") continue;
        for (const size_t r : t.entries) {
          const Group* name = Find(r, 2);
          active = active || (name && Folded(name->value()) == "*active");
        }
      }
      if (!active) {
        EntryHead(out, "VPORT", table, "AcDbViewportTableRecord");
        for (const auto& [code, value] : std::initializer_list<std::pair<int, const char*>>{
                 {2, "*Active"}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {11, "1.0"}, {21, "1.0"},
                 {12, "0.0"}, {22, "0.0"}, {40, "100.0"}, {41, "1.5"}}) {
          writer_.Put(out, code, value);
        }
        ++made;
      }
    }
    return made;
  }

  // ---- blocks ----

  void EmitBlocks(std::string& out) {
    writer_.Put(out, 0, "SECTION");
    writer_.Put(out, 2, "BLOCKS");
    for (Block& block : blockList_) {
      if (block.begin != std::string::npos) {
        const Group* name = Find(block.begin, 2);
        // True after $MODEL_SPACE became *Model_Space or a duplicate got its number. Otherwise the
        // BLOCK keeps its groups 2 and 3 as they are.
        const bool renamed = !name || std::string(TrimBlanks(name->value())) != block.name;
        EmitRecord(out, block.begin, block.blockRecord, renamed ? &block.name : nullptr);
      } else {
        EmitBlockBegin(out, block);
      }
      EmitEntityList(out, block.entities, block.blockRecord, false);
      if (block.end != std::string::npos) {
        EmitRecord(out, block.end, block.blockRecord);
      } else {
        writer_.Put(out, 0, "ENDBLK");
        writer_.PutHandle(out, 5, block.endHandle);
        writer_.PutHandle(out, 330, block.blockRecord);
        writer_.Put(out, 100, "AcDbEntity");
        writer_.Put(out, 8, "0");
        writer_.Put(out, 100, "AcDbBlockEnd");
      }
    }
    writer_.Put(out, 0, "ENDSEC");
  }

  void EmitBlockBegin(std::string& out, const Block& block) const {
    writer_.Put(out, 0, "BLOCK");
    writer_.PutHandle(out, 5, block.beginHandle);
    writer_.PutHandle(out, 330, block.blockRecord);
    writer_.Put(out, 100, "AcDbEntity");
    // Group 67 with 1 means paper space, the same sign that SpaceOwner() reads.
    if (block.name == "*Paper_Space") writer_.Put(out, 67, "1");
    writer_.Put(out, 8, "0");
    writer_.Put(out, 100, "AcDbBlockBegin");
    writer_.Put(out, 2, block.name);
    writer_.Put(out, 70, "0");
    writer_.Put(out, 10, "0.0");
    writer_.Put(out, 20, "0.0");
    writer_.Put(out, 30, "0.0");
    writer_.Put(out, 3, block.name);
    writer_.Put(out, 1, "");
  }

  // Entities of a block or of the ENTITIES section: each main entity is owned by its block
  // (`space` for a block; in ENTITIES the space its 330 or 67 names), the attributes,
  // vertices and SEQEND after it by that entity.
  void EmitEntityList(std::string& out, const std::vector<size_t>& records, uint64_t space, bool entitiesSection) {
    // `parent` is the INSERT or POLYLINE whose children may follow, and dropChildren skips the
    // children of an entity that is not written as such. For INSERT 4A, ATTRIB, SEQEND, LINE, the
    // ATTRIB and SEQEND get the owner 4A and the LINE gets the block.
    uint64_t parent = kNoHandle;
    bool dropChildren = false;
    const uint64_t model = BlockRecordNamed("*Model_Space")->handle;
    const uint64_t paper = BlockRecordNamed("*Paper_Space")->handle;
    for (size_t index = 0; index < records.size(); ++index) {
      const size_t r = records[index];
      const std::string_view type = TypeOf(r);
      const bool child = IsChildType(type);
      if (child && dropChildren) continue;  // they go with the entity left out
      dropChildren = false;
      // Asked once for each main entity, because Dropped() also notes the repair.
      if (!child && Dropped(r)) {
        dropChildren = true;
        parent = kNoHandle;
        continue;
      }
      if (child && parent == kNoHandle) {
        repairs_.Note(std::string(type) + " ohne vorangehendes Objekt entfernt", LineOf(r));
        continue;
      }
      uint64_t owner = space;
      if (child) {
        owner = parent;
        // SEQEND still belongs to the parent but closes it, so a VERTEX that follows has no owner
        // and is removed.
        if (type == "SEQEND") parent = kNoHandle;
      } else {
        parent = (type == "INSERT" || type == "POLYLINE") ? handles_[r] : kNoHandle;
        if (entitiesSection) owner = SpaceOwner(r, model, paper);
      }
      if (!entitiesSection && !child) NoteDanglingOwner(r, owner);
      if (!child && type == "POLYLINE" && EmitLightweight(out, records, index, owner)) {
        dropChildren = true;  // its vertices are in the LWPOLYLINE
        parent = kNoHandle;
        continue;
      }
      EmitRecord(out, r, owner);
    }
  }

  // An R12 POLYLINE of two dimensions with plain vertices becomes an LWPOLYLINE, as CAD
  // programs convert them on opening: one record instead of one per vertex. False (nothing
  // written) for anything else: 3D, meshes, curve or spline fitted, extended data, groups
  // it does not know.
  bool EmitLightweight(std::string& out, const std::vector<size_t>& records, size_t index, uint64_t owner) {
    const size_t polyline = records[index];
    if (HasMarkers(polyline)) return false;
    const int64_t flags = IntegerGroup(polyline, 70);
    // Each of these bits rules the conversion out; 1 and 128 are allowed and carried over. Flags
    // 129 thus stay 129, while 9 is refused because of the 8.
    if ((flags & (2 | 4 | 8 | 16 | 64)) != 0) return false;
    const Span& head = records_[polyline];
    std::string_view elevation, thickness, startWidth, endWidth;
    for (size_t i = head.first + 1; i < head.end; ++i) {
      const Group& group = groups_[i];
      switch (group.code) {
        case 30: elevation = group.trimmed(); break;
        case 39: thickness = group.value(); break;
        case 40: startWidth = group.value(); break;
        case 41: endWidth = group.value(); break;
        // Known, but not copied from here: handle and flags are written anew, 66 and the point in
        // 10 and 20 are not used, and 210 to 230 follow at the end.
        case 5: case 10: case 20: case 66: case 70: case 210: case 220: case 230: break;
        default:
          // A code that has no place in the new record stops the conversion, so that its value is
          // not lost silently.
          if (!IsCommonEntityCode(group.code)) return false;
      }
    }
    struct Vertex {
      std::string_view x, y, startWidth, endWidth, bulge;
    };
    std::vector<Vertex> vertices;
    size_t next = index + 1;
    for (; next < records.size() && TypeOf(records[next]) == "VERTEX"; ++next) {
      const Span& span = records_[records[next]];
      // A vertex starts with the polyline's widths and replaces them only by a 40 or 41 of its
      // own.
      Vertex vertex{"0.0", "0.0", startWidth, endWidth, {}};
      for (size_t i = span.first + 1; i < span.end; ++i) {
        const Group& group = groups_[i];
        switch (group.code) {
          case 10: vertex.x = group.value(); break;
          case 20: vertex.y = group.value(); break;
          case 40: vertex.startWidth = group.value(); break;
          case 41: vertex.endWidth = group.value(); break;
          case 42: vertex.bulge = group.value(); break;
          case 70:
            // Only a vertex with flags 0 counts as plain. Unreadable flags count as 1 and are
            // refused too.
            if (ParseInteger(group.value()).value_or(1) != 0) return false;
            break;
          // The vertex's own height is not used, since the LWPOLYLINE has a single elevation,
          // taken from the polyline's group 30.
          case 5: case 30: break;
          default:
            if (!IsCommonEntityCode(group.code)) return false;
        }
      }
      // The coordinates are copied as text below, so they have to be readable numbers. Otherwise
      // the polyline is left to EmitRecord().
      if (!ParseReal(vertex.x) || !ParseReal(vertex.y)) return false;
      vertices.push_back(vertex);
    }
    // The last check before anything is written: up to here a return of false leaves `out` as it
    // was.
    if (vertices.size() < 2 || next >= records.size() || TypeOf(records[next]) != "SEQEND") return false;
    // One vertex with a width is enough for all of them to get 40 and 41. Missing and unreadable
    // widths count as 0.
    const bool widths = std::any_of(vertices.begin(), vertices.end(), [](const Vertex& v) {
      return ParseReal(v.startWidth).value_or(0) != 0 || ParseReal(v.endWidth).value_or(0) != 0;
    });
    writer_.Put(out, 0, "LWPOLYLINE");
    writer_.PutHandle(out, 5, handles_[polyline]);
    writer_.PutHandle(out, 330, owner);
    writer_.Put(out, 100, "AcDbEntity");
    for (size_t i = head.first + 1; i < head.end; ++i) {
      if (IsCommonEntityCode(groups_[i].code)) writer_.Put(out, groups_[i]);
    }
    writer_.Put(out, 100, "AcDbPolyline");
    writer_.Put(out, 90, std::to_string(vertices.size()));
    writer_.Put(out, 70, std::to_string(flags & (1 | 128)));
    if (!elevation.empty() && ParseReal(elevation).value_or(0) != 0) writer_.Put(out, 38, elevation);
    if (!thickness.empty()) writer_.Put(out, 39, thickness);
    for (const Vertex& vertex : vertices) {
      // Written as the file has it, so that no digits are lost by converting to a number and back.
      writer_.Put(out, 10, vertex.x);
      writer_.Put(out, 20, vertex.y);
      if (widths) {
        writer_.Put(out, 40, vertex.startWidth.empty() ? "0.0" : vertex.startWidth);
        writer_.Put(out, 41, vertex.endWidth.empty() ? "0.0" : vertex.endWidth);
      }
      if (!vertex.bulge.empty() && ParseReal(vertex.bulge).value_or(0) != 0) writer_.Put(out, 42, vertex.bulge);
    }
    for (size_t i = head.first + 1; i < head.end; ++i) {
      if (groups_[i].code == 210 || groups_[i].code == 220 || groups_[i].code == 230) writer_.Put(out, groups_[i]);
    }
    return true;
  }

  // Asked for every entity, so the length rules most types out before any text is compared; the
  // three names all have six letters.
  static bool IsChildType(std::string_view type) {
    if (type.size() != 6) return false;  // ATTRIB, VERTEX, SEQEND
    return (type[0] == 'V' && type == "VERTEX") || (type[0] == 'A' && type == "ATTRIB") ||
           (type[0] == 'S' && type == "SEQEND");
  }

  // Entities left out: an INSERT that closes a circle of blocks; in recover mode one with a
  // number that is none.
  bool Dropped(size_t record) {
    // The test for an empty set comes first, as it spares a lookup for each entity in drawings
    // without circles.
    if (!droppedInserts_.empty() && droppedInserts_.count(record)) return true;
    if (mode_ != RebuildMode::Recover || !HasBadNumber(record)) return false;
    repairs_.Note("Objekt mit ungültiger Zahl entfernt", LineOf(record));
    return true;
  }

  bool HasBadNumber(size_t record) const {
    const Span& span = records_[record];
    for (size_t i = span.first + 1; i < span.end; ++i) {
      const int code = groups_[i].code;
      if (code >= 1000) break;
      // Codes 10 to 59 must hold reals, 60 to 79 and 90 to 99 integers. Other codes are not
      // tested, and extended data ends the search.
      const bool real = code >= 10 && code <= 59;
      const bool integer = (code >= 60 && code <= 79) || (code >= 90 && code <= 99);
      if (real && !ParseReal(groups_[i].value())) return true;
      if (integer && !ParseInteger(groups_[i].value())) return true;
    }
    return false;
  }

  // Blocks that insert themselves, directly or through others, cannot be drawn: the INSERT
  // that closes each circle is left out. An explicit stack: the nesting comes from the file.
  void BreakInsertCircles() {
    // Names are resolved to list positions once, so the walk below compares numbers. An INSERT
    // without a known block gives no edge and cannot be part of a circle.
    std::unordered_map<std::string, size_t> blockIndex;
    for (size_t b = 0; b < blockList_.size(); ++b) blockIndex.emplace(Folded(blockList_[b].name), b);
    std::vector<std::vector<std::pair<size_t, size_t>>> edges(blockList_.size());  // block, INSERT
    for (size_t b = 0; b < blockList_.size(); ++b) {
      for (const size_t r : blockList_[b].entities) {
        if (TypeOf(r) != "INSERT") continue;
        const Group* name = Find(r, 2);
        const auto target = name ? blockIndex.find(Folded(name->value())) : blockIndex.end();
        if (target != blockIndex.end()) edges[b].emplace_back(target->second, r);
      }
    }
    // An INSERT leading to a block in state 1 closes a circle; one in state 2 was followed to its
    // end and may be inserted from many places. If A inserts B and B inserts A, the walk from A
    // marks both 1 and drops the INSERT inside B, while the one in A stays.
    std::vector<int> state(blockList_.size(), 0);  // 1 on the current path, 2 done
    for (size_t start = 0; start < blockList_.size(); ++start) {
      if (state[start] != 0) continue;
      std::vector<std::pair<size_t, size_t>> stack{{start, 0}};
      state[start] = 1;
      while (!stack.empty()) {
        // References, so that next++ moves the position kept on the stack. They must not be used
        // after emplace_back(), which may move the stack's elements.
        auto& [block, next] = stack.back();
        if (next >= edges[block].size()) {
          state[block] = 2;
          stack.pop_back();
          continue;
        }
        const auto [target, insert] = edges[block][next++];
        if (state[target] == 1) {
          droppedInserts_.insert(insert);
          repairs_.Note("Block " + Printable(blockList_[target].name) + " fügt sich selbst ein: Einfügung entfernt",
                        LineOf(insert));
        } else if (state[target] == 0) {
          state[target] = 1;
          stack.emplace_back(target, 0);
        }
      }
    }
  }

  // Any block record is accepted as owner, not only the two spaces. Without a usable owner, group
  // 67 decides: 1 gives paper space, all else model space.
  uint64_t SpaceOwner(size_t record, uint64_t model, uint64_t paper) {
    const std::optional<uint64_t> named = OwnerNamed(record);
    if (named && *named != 0) {
      if (blockRecordHandles_.count(*named)) return *named;
      repairs_.Note("Besitzer fehlte: Objekt dem Modellbereich zugeordnet", LineOf(record));
    }
    return IntegerGroup(record, 67) == 1 ? paper : model;
  }

  void NoteDanglingOwner(size_t record, uint64_t owner) {
    // Only takes note, as the entity goes to its block whatever it names. An owner that exists but
    // is another one is replaced without a note.
    const std::optional<uint64_t> named = OwnerNamed(record);
    if (named && *named != 0 && *named != owner && !Exists(*named)) {
      repairs_.Note("Besitzer fehlte: Objekt seinem Block zugeordnet", LineOf(record));
    }
  }

  // Layers that entities name but the LAYER table lacks (R12 makes layers as they are used).
  void CollectLayers() {
    // Holds exact spellings as views into the drawing, so a layer name that thousands of entities
    // share is folded once. Run before the tables are written, because the LAYER table comes ahead
    // of the entities that need it.
    std::unordered_set<std::string_view> seen;
    auto note = [&](size_t record) {
      const Group* layer = Find(record, 8);
      if (!layer || !seen.insert(layer->trimmed()).second) return;
      const std::string name(layer->trimmed());
      if (!name.empty() && !layers_.count(Folded(name))) usedLayers_.push_back(name);
    };
    for (const Block& block : blockList_) {
      for (const size_t r : block.entities) note(r);
    }
    for (const size_t r : entities_.records) note(r);
  }

  void EmitEntities(std::string& out) {
    writer_.Put(out, 0, "SECTION");
    writer_.Put(out, 2, "ENTITIES");
    // No block is given as space, since each main entity asks SpaceOwner() for its own here.
    EmitEntityList(out, entities_.records, kNoHandle, true);
    writer_.Put(out, 0, "ENDSEC");
  }

  // ---- objects ----

  void EmitObjects(std::string& out) {
    writer_.Put(out, 0, "SECTION");
    writer_.Put(out, 2, "OBJECTS");
    // Written ahead of the other objects, because the first DICTIONARY is taken for the root.
    if (root_ == std::string::npos) {
      writer_.Put(out, 0, "DICTIONARY");
      writer_.PutHandle(out, 5, rootHandle_);
      writer_.PutHandle(out, 330, 0);
      writer_.Put(out, 100, "AcDbDictionary");
      writer_.Put(out, 281, "1");
      AppendRootEntries(out);
    }
    const std::unordered_map<uint64_t, uint64_t> owners = ObjectOwners();
    for (const size_t r : objects_.records) {
      const auto owner = owners.find(handles_[r]);
      // The root dictionary has no entry in `owners` and so gets the owner 0.
      EmitMarked(out, r, owner == owners.end() ? 0 : owner->second);  // no entities: nothing to upgrade
    }
    if (makeGroupDictionary_) EmitDictionary(out, groupDictionary_, rootHandle_, {});
    if (makeLayouts_) EmitLayouts(out);
    writer_.Put(out, 0, "ENDSEC");
  }

  // The owner of each object by its handle: the one it names when that is an object of the
  // drawing, else the root dictionary; owners in a circle are broken at the root too.
  std::unordered_map<uint64_t, uint64_t> ObjectOwners() {
    std::unordered_set<uint64_t> noObjects;  // records that belong to the entity before them
    for (const SectionRecords* section : {&blocks_, &entities_}) {
      for (const size_t r : section->records) {
        if (IsChildType(TypeOf(r)) && TypeOf(r) != "ATTRIB") noObjects.insert(handles_[r]);
      }
    }
    std::unordered_map<uint64_t, uint64_t> owners;
    std::unordered_map<uint64_t, size_t> recordOf;
    for (const size_t r : objects_.records) {
      recordOf.emplace(handles_[r], r);
      if (r == root_) continue;
      uint64_t owner = OwnerNamed(r).value_or(0);
      // The root takes over an object without a readable owner, and one whose owner is unknown, a
      // VERTEX or SEQEND, or the object itself. Only an owner that was named and cannot be used is
      // noted.
      if (owner == 0 || !Exists(owner) || noObjects.count(owner) || owner == handles_[r]) {
        if (owner != 0) repairs_.Note("Besitzer fehlte: Objekt dem Wurzelverzeichnis zugeordnet", LineOf(r));
        owner = rootHandle_;
      }
      owners[handles_[r]] = owner;
    }
    std::unordered_map<uint64_t, int> state;  // 1 on the current walk, 2 done
    for (const size_t r : objects_.records) {
      // Follows the owners upwards until it leaves the objects or meets one already seen. If 5A is
      // owned by 5B and 5B by 5A, the walk returns to 5A in state 1; 5A then goes to the root and
      // 5B keeps its owner. Marking the walk as done keeps later walks from repeating it.
      std::vector<uint64_t> walk;
      uint64_t current = handles_[r];
      while (owners.count(current) && state[current] == 0) {
        state[current] = 1;
        walk.push_back(current);
        current = owners[current];
      }
      if (owners.count(current) && state[current] == 1) {
        owners[current] = rootHandle_;
        repairs_.Note("Besitzer im Kreis: Objekt dem Wurzelverzeichnis zugeordnet", LineOf(recordOf[current]));
      }
      for (const uint64_t done : walk) state[done] = 2;
    }
    return owners;
  }

  void EmitDictionary(std::string& out, uint64_t handle, uint64_t owner,
                      const std::vector<std::pair<std::string, uint64_t>>& entries) const {
    writer_.Put(out, 0, "DICTIONARY");
    writer_.PutHandle(out, 5, handle);
    writer_.PutHandle(out, 330, owner);
    writer_.Put(out, 100, "AcDbDictionary");
    writer_.Put(out, 281, "1");
    for (const auto& [name, target] : entries) {
      writer_.Put(out, 3, name);
      writer_.PutHandle(out, 350, target);
    }
  }

  void EmitLayouts(std::string& out) {
    // The layout handles were given out in ReadObjects(), so this may run only when makeLayouts_
    // is set; otherwise they are empty.
    const BlockRecord& model = BlockNamedRecord("*Model_Space");
    const BlockRecord& paper = BlockNamedRecord("*Paper_Space");
    EmitDictionary(out, layoutDictionary_, rootHandle_, {{"Model", model.layout}, {"Layout1", paper.layout}});
    EmitLayout(out, model.layout, "Model", 0, model.handle, true);
    EmitLayout(out, paper.layout, "Layout1", 1, paper.handle, false);
  }

  void EmitLayout(std::string& out, uint64_t handle, const char* name, int tab, uint64_t block,
                  bool model) const {
    writer_.Put(out, 0, "LAYOUT");
    writer_.PutHandle(out, 5, handle);
    writer_.PutHandle(out, 330, layoutDictionary_);
    writer_.Put(out, 100, "AcDbPlotSettings");
    static constexpr std::pair<int, const char*> kPlot[] = {
        {1, ""},     {2, "none_device"}, {4, ""},      {6, ""},     {40, "0.0"}, {41, "0.0"},
        {42, "0.0"}, {43, "0.0"},        {44, "0.0"},  {45, "0.0"}, {46, "0.0"}, {47, "0.0"},
        {48, "0.0"}, {49, "0.0"},        {140, "0.0"}, {141, "0.0"}, {142, "1.0"}, {143, "1.0"}};
    for (const auto& [code, value] : kPlot) writer_.Put(out, code, value);
    writer_.Put(out, 70, model ? "1024" : "0");
    for (const auto& [code, value] : std::initializer_list<std::pair<int, const char*>>{
             {72, "1"}, {73, "0"}, {74, "5"}, {7, ""}, {75, "16"}, {147, "1.0"}, {148, "0.0"}, {149, "0.0"}}) {
      writer_.Put(out, code, value);
    }
    writer_.Put(out, 100, "AcDbLayout");
    writer_.Put(out, 1, name);
    writer_.Put(out, 70, model ? "1" : "0");
    writer_.Put(out, 71, std::to_string(tab));
    for (const auto& [code, value] : std::initializer_list<std::pair<int, const char*>>{
             {10, "0.0"}, {20, "0.0"}, {11, "420.0"}, {21, "297.0"}, {12, "0.0"}, {22, "0.0"},
             {32, "0.0"}, {14, "0.0"}, {24, "0.0"}, {34, "0.0"}, {15, "0.0"}, {25, "0.0"},
             {35, "0.0"}, {146, "0.0"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {16, "1.0"},
             {26, "0.0"}, {36, "0.0"}, {17, "0.0"}, {27, "1.0"}, {37, "0.0"}, {76, "0"}}) {
      writer_.Put(out, code, value);
    }
    // A second 330 with another meaning: below AcDbLayout it names the block record shown by this
    // layout, while the one above names the owner. The block record points back with its 340
    // group.
    writer_.PutHandle(out, 330, block);
  }

  std::string_view text_;
  RebuildMode mode_;
  RebuildReport& report_;
  GroupWriter writer_;
  std::string eol_ = "\n";
  RepairLog repairs_;
  bool truncatedNoted_ = false;
  std::vector<Group> groups_;
  std::vector<Span> records_;
  SectionRecords header_, classes_, tables_, blocks_, entities_, objects_;
  std::vector<SectionRecords> others_;
  std::string sourceVersion_;
  uint64_t seed_ = 0;
  std::vector<uint64_t> handles_;  // by record
  std::vector<uint64_t> known_;    // sorted
  uint64_t nextHandle_ = 1;
  std::vector<Table> tables_List_;
  // A deque, because its elements do not move on push_back: EnsureBlockRecord() may add a record
  // while a pointer to another is held.
  std::deque<BlockRecord> blockRecords_;
  std::unordered_set<uint64_t> blockRecordHandles_;
  bool hadBlockRecords_ = false;
  // Grows only in ReadBlocks() and AddMissingBlocks(); positions and references taken after those
  // hold to the end.
  std::vector<Block> blockList_;
  int unnamedBlocks_ = 0;
  int duplicateBlocks_ = 0;
  // Folded names of the entries in the file; layers_ also takes up the layers made while the table
  // is written.
  std::unordered_set<std::string> layers_, linetypes_, styles_, appIds_, dimStyles_;
  std::vector<std::string> usedLayers_;
  int64_t polylineFlags_ = 0;
  std::unordered_set<size_t> droppedInserts_;
  std::vector<bool> inTables_;  // by record: a record of the TABLES section
  size_t root_ = std::string::npos;
  uint64_t rootHandle_ = kNoHandle;
  uint64_t groupDictionary_ = kNoHandle;
  uint64_t layoutDictionary_ = kNoHandle;
  bool makeGroupDictionary_ = false;
  bool makeLayouts_ = false;
};

}  // namespace

bool HasWritableHeader(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  DxfTokenizer tokens(text);
  DxfToken token;
  try {
    // 999 comments, then 0/SECTION, 2/HEADER, then variables up to the first 0 group.
    do {
      if (!tokens.Next(token)) return false;
    } while (token.code == 999);
    if (token.code != 0 || token.trimmed() != "SECTION") return false;
    if (!tokens.Next(token) || token.code != 2 || token.trimmed() != "HEADER") return false;
    // True only for the group right after 9/$ACADVER, so that a code 1 belonging to another
    // variable is not taken for the version.
    bool version = false;
    while (tokens.Next(token) && token.code != 0) {
      if (version && token.code == 1) return IsSupportedVersion(token.trimmed());
      version = token.code == 9 && token.trimmed() == "$ACADVER";
    }
  } catch (const DxfError&) {
  }
  // Damage, an early end and a header without a version all lead here, so the caller gets a plain
  // no and no exception of the tokenizer.
  return false;
}

// Throws DxfError for text that is no DXF and for unsupported versions in either mode, and for
// damaged groups or a missing EOF unless the mode is Recover. Other repairs are made in both modes
// and listed in the report.
std::string RebuildDrawingText(std::string_view text, RebuildMode mode, RebuildReport& report) {
  Rebuilder rebuilder(text, mode, report);
  return rebuilder.Run();
}

}  // namespace dxf
