#pragma once
// The workbook's shared string table: existing entries are kept as they are (rich text
// included); texts written into cells are appended once each and found again by value.

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "engine/part_sink.h"

namespace sheet::engine {

class SharedStrings {
 public:
  // Takes the parsed part, or nothing for a workbook without one.
  void Load(pugi::xml_document* doc);

  // A cell's reference to the entry holding exactly `text` (appended when there is none).
  // The entries of written texts are found in batches, so that the memory of a table far
  // larger than the caches is fetched for many texts at once: Entry() gives the index of a
  // reference's entry once Settle() ran.
  uint32_t Reference(std::string_view text);
  // Finds the entries of the texts still waiting; before Modified() and before the part or
  // a sheet that refers to them is written.
  void Settle();
  uint32_t Entry(uint32_t reference) const { return entries_[reference]; }

  // Keeps the count of cell references to the table up to date.
  void AddReference() { ++references_; }
  void DropReference() {
    if (references_ > 0) --references_;
  }

  // True when entries were added or references changed, so that the part must be written.
  bool Modified() const {
    return !added_.empty() || !waitingEnds_.empty() || references_ != loadedReferences_;
  }

  // Writes the part as XML into `sink`: the loaded entries unchanged, then the added ones.
  void Serialize(PartSink& sink) const;
  // True when the written part could reach 4 GiB (its zip entry needs room for that).
  bool MayReach4GiB() const;

 private:
  void IndexExistingEntries();

  // Keeps the added texts in large blocks: one allocation per block, not per text. A text
  // is known by a handle of 8 bytes: its block, its offset there and its length.
  uint64_t Store(std::string_view text);
  std::string_view Stored(uint64_t handle) const;
  // The text of a plain entry (loaded or added).
  std::string_view TextOf(uint32_t entry) const;
  // Writes the added entries [begin, end) between `open` and `close`; reads the table only,
  // so that runs of entries can be written at the same time.
  void AppendAdded(PartSink& sink, size_t begin, size_t end, const std::string& open,
                   const std::string& close) const;

  pugi::xml_document* doc_ = nullptr;
  uint32_t existing_ = 0;
  int64_t references_ = 0;
  int64_t loadedReferences_ = 0;
  bool indexed_ = false;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockUsed_ = 0;
  size_t blockSize_ = 0;
  // Open addressing over the entries' texts: each slot holds a text's hash and its entry
  // index + 1 (0 for a free slot); the table is kept at most half full.
  struct Slot {
    uint32_t hash = 0;   // low half of the text's hash
    uint32_t entry = 0;
  };
  // The index of the entry holding exactly `text`, appended when there is none.
  uint32_t Index(std::string_view text, size_t hash);
  std::optional<uint32_t> Find(std::string_view text, size_t hash) const;
  void Insert(uint32_t entry, size_t hash);
  void Grow();

  std::vector<Slot> slots_;
  size_t used_ = 0;
  std::vector<std::string_view> loadedTexts_;  // by entry index; views into doc_
  std::vector<uint64_t> added_;                // handles, in order of addition
  size_t addedBytes_ = 0;
  // The entry of each reference settled so far, and the texts of those still waiting (one
  // text after the other, each known by where it ends).
  std::vector<uint32_t> entries_;
  std::string waitingText_;
  std::vector<size_t> waitingEnds_;
};

}  // namespace sheet::engine
