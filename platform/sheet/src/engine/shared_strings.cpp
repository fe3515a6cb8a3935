#include "engine/shared_strings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/cell_text.h"
#include "engine/engine_error.h"
#include "engine/xml_util.h"

namespace sheet::engine {
namespace {

// A hash of a text taken eight bytes at a time, finished as MurmurHash3 finishes its
// 64-bit hash, so that the low bits that pick a slot depend on every byte. Cell texts are
// short: this is a few dozen instructions where a byte-wise hash takes a few hundred.
size_t TextHash(std::string_view text) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  // The last bytes: for a text of eight or more the last eight (some taken twice), so that
  // no copy of a varying length is made.
  uint64_t tail = 0;
  if (text.size() >= 8) {
    std::memcpy(&tail, text.data() + text.size() - 8, sizeof tail);
  } else {
    for (size_t k = i; k < text.size(); ++k) {
      tail |= static_cast<uint64_t>(static_cast<unsigned char>(text[k])) << (8 * (k - i));
    }
  }
  h ^= tail;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return static_cast<size_t>(h);
}

}  // namespace

void SharedStrings::Load(pugi::xml_document* doc) {
  doc_ = doc;
  existing_ = 0;
  if (doc == nullptr) return;
  const pugi::xml_node root = doc->document_element();
  for (pugi::xml_node si = root.first_child(); si; si = si.next_sibling()) {
    if (si.type() == pugi::node_element && LocalName(si) == "si") ++existing_;
  }
  const pugi::xml_attribute count = root.attribute("count");
  references_ = loadedReferences_ = count ? count.as_llong(existing_) : existing_;
}

void SharedStrings::IndexExistingEntries() {
  indexed_ = true;
  if (doc_ == nullptr) return;
  loadedTexts_.assign(existing_, std::string_view());
  uint32_t index = 0;
  for (pugi::xml_node si = doc_->document_element().first_child(); si;
       si = si.next_sibling()) {
    if (si.type() != pugi::node_element || LocalName(si) != "si") continue;
    // Only plain entries (one <t>) can be reused for a plain text.
    pugi::xml_node only;
    int elements = 0;
    for (pugi::xml_node child = si.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      ++elements;
      only = child;
    }
    // A stored text with "_x" may hold escapes and so mean another text than it reads.
    const std::string_view stored = only.text().get();
    if (elements == 1 && LocalName(only) == "t" && stored.find("_x") == std::string_view::npos) {
      const size_t hash = TextHash(stored);
      if (!Find(stored, hash)) {
        loadedTexts_[index] = stored;
        Insert(index, hash);
      }
    }
    ++index;
  }
}

namespace {

constexpr unsigned kOffsetBits = 20;  // blocks of 1 MiB
constexpr unsigned kLengthBits = 21;  // texts below 2 MiB (a cell holds at most 128 KiB)
constexpr size_t kBlockSize = size_t{1} << kOffsetBits;
constexpr uint64_t kMaxLength = (uint64_t{1} << kLengthBits) - 1;

}  // namespace

uint64_t SharedStrings::Store(std::string_view text) {
  if (text.size() > kMaxLength) Fail("Der Text ist für eine Zelle zu lang.");
  if (blocks_.empty() || blockUsed_ + text.size() > blockSize_) {
    blockSize_ = kBlockSize;
    // Not zeroed: a block's memory is touched only as texts fill it.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  std::copy(text.begin(), text.end(), blocks_.back().get() + blockUsed_);
  const uint64_t handle = static_cast<uint64_t>(blocks_.size() - 1) << (kOffsetBits + kLengthBits) |
                          static_cast<uint64_t>(blockUsed_) << kLengthBits | text.size();
  blockUsed_ += text.size();
  return handle;
}

std::string_view SharedStrings::Stored(uint64_t handle) const {
  const size_t block = handle >> (kOffsetBits + kLengthBits);
  const size_t offset = (handle >> kLengthBits) & (kBlockSize - 1);
  return {blocks_[block].get() + offset, static_cast<size_t>(handle & kMaxLength)};
}

std::string_view SharedStrings::TextOf(uint32_t entry) const {
  return entry < existing_ ? loadedTexts_[entry] : Stored(added_[entry - existing_]);
}

std::optional<uint32_t> SharedStrings::Find(std::string_view text, size_t hash) const {
  if (slots_.empty()) return std::nullopt;
  const size_t mask = slots_.size() - 1;
  const auto shortHash = static_cast<uint32_t>(hash);
  for (size_t slot = hash & mask; slots_[slot].entry != 0; slot = (slot + 1) & mask) {
    const Slot& s = slots_[slot];
    if (s.hash == shortHash && TextOf(s.entry - 1) == text) return s.entry - 1;
  }
  return std::nullopt;
}

void SharedStrings::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.entry == 0) continue;
    size_t slot = s.hash & mask;  // the low half decides the slot in tables below 2^32
    while (slots_[slot].entry != 0) slot = (slot + 1) & mask;
    slots_[slot] = s;
  }
}

void SharedStrings::Insert(uint32_t entry, size_t hash) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  size_t slot = hash & mask;
  while (slots_[slot].entry != 0) slot = (slot + 1) & mask;
  slots_[slot] = Slot{static_cast<uint32_t>(hash), entry + 1};
  ++used_;
}

namespace {

// Texts whose entries are found together: enough to keep many fetches of the table's memory
// under way at once, few enough that their slots stay in the cache until they are looked up.
constexpr size_t kBatch = 64;

}  // namespace

uint32_t SharedStrings::Reference(std::string_view text) {
  const auto reference = static_cast<uint32_t>(entries_.size() + waitingEnds_.size());
  waitingText_.append(text);
  waitingEnds_.push_back(waitingText_.size());
  if (waitingEnds_.size() == kBatch) Settle();
  return reference;
}

void SharedStrings::Settle() {
  if (waitingEnds_.empty()) return;
  if (!indexed_) IndexExistingEntries();
  const std::string_view texts(waitingText_);
  const size_t count = waitingEnds_.size();
  // The batch's references become entries only once every text of it is found: a lookup
  // that fails leaves the batch waiting whole (more than a batch, after such a failure), and
  // the texts it added are found again.
  std::vector<uint32_t> indexes(count);
  size_t begin = 0;
  for (size_t first = 0; first < count; first += kBatch) {
    const size_t end = std::min(count, first + kBatch);
    // The hashes first, each one's slot asked for; then the lookups, which find it at hand.
    std::array<size_t, kBatch> hashes{};
    size_t at = begin;
    for (size_t i = first; i < end; ++i) {
      hashes[i - first] = TextHash(texts.substr(at, waitingEnds_[i] - at));
      if (!slots_.empty()) __builtin_prefetch(&slots_[hashes[i - first] & (slots_.size() - 1)]);
      at = waitingEnds_[i];
    }
    for (size_t i = first; i < end; ++i) {
      indexes[i] = Index(texts.substr(begin, waitingEnds_[i] - begin), hashes[i - first]);
      begin = waitingEnds_[i];
    }
  }
  entries_.insert(entries_.end(), indexes.begin(), indexes.end());
  waitingText_.clear();
  waitingEnds_.clear();
}

uint32_t SharedStrings::Index(std::string_view text, size_t hash) {
  // The table is probed once: a new text takes the free slot its search ended at, which
  // stays free because the table grows, when it must, before the search.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  const auto shortHash = static_cast<uint32_t>(hash);
  size_t slot = hash & mask;
  for (; slots_[slot].entry != 0; slot = (slot + 1) & mask) {
    const Slot& s = slots_[slot];
    if (s.hash == shortHash && TextOf(s.entry - 1) == text) return s.entry - 1;
  }
  const uint32_t index = existing_ + static_cast<uint32_t>(added_.size());
  added_.push_back(Store(text));
  slots_[slot] = Slot{shortHash, index + 1};
  ++used_;
  addedBytes_ += text.size();
  return index;
}

void SharedStrings::Serialize(PartSink& sink) const {
  std::string& out = sink.Text();  // the sink's buffer: it stays while chunks are taken
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const uint32_t unique = existing_ + static_cast<uint32_t>(added_.size());
  std::string prefix;
  // The part ends with the name its root starts with, even where a damaged template's part
  // has another root than <sst>: the file stays well-formed and reads again as it was read.
  std::string rootName = "sst";
  if (doc_ != nullptr) {
    const pugi::xml_node root = doc_->document_element();
    prefix = NamePrefix(root);
    rootName = root.name();
    AppendStartTag(out, root, {"count", "uniqueCount"});
  } else {
    out += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  }
  out += " count=\"" + std::to_string(references_) + "\" uniqueCount=\"" +
         std::to_string(unique) + "\">";
  if (doc_ != nullptr) {
    for (pugi::xml_node child = doc_->document_element().first_child(); child;
         child = child.next_sibling()) {
      sink.AppendNode(child);
    }
  }
  const std::string open = "<" + prefix + "si><" + prefix + "t";
  const std::string close = "</" + prefix + "t></" + prefix + "si>";
  // Runs of added entries of about a chunk each. A sink that produces apart writes them on
  // its workers, which only read the entries; one run is written here.
  std::vector<size_t> runEnds;
  if (sink.ProducesApart()) {
    size_t bytes = 0;
    for (size_t i = 0; i < added_.size(); ++i) {
      bytes += open.size() + close.size() + 1 + (added_[i] & kMaxLength);
      if (bytes < PartSink::kChunkSize && i + 1 < added_.size()) continue;
      runEnds.push_back(i + 1);
      bytes = 0;
    }
  }
  if (runEnds.size() < 2) {
    AppendAdded(sink, 0, added_.size(), open, close);
  } else {
    size_t begin = 0;
    for (const size_t end : runEnds) {
      // The producers may still run once this returns: they keep copies of the tags.
      sink.Produce([this, begin, end, open, close](PartSink& piece) {
        AppendAdded(piece, begin, end, open, close);
      });
      begin = end;
    }
  }
  out += "</" + rootName + ">";
}

void SharedStrings::AppendAdded(PartSink& sink, size_t begin, size_t end,
                                const std::string& open, const std::string& close) const {
  std::string& out = sink.Text();
  for (size_t i = begin; i < end; ++i) {
    const std::string_view text = Stored(added_[i]);
    out += open;
    if (NeedsSpacePreserve(text)) out += " xml:space=\"preserve\"";
    out += '>';
    AppendCellText(out, text);
    out += close;
    sink.Poll();
  }
}

bool SharedStrings::MayReach4GiB() const {
  // The loaded part is at most 1 GiB; an escaped text takes at most 8 times its bytes.
  constexpr size_t k2GiB = size_t{1} << 31;
  return addedBytes_ * 8 + added_.size() * 64 >= k2GiB;
}

}  // namespace sheet::engine
