#include "engine/shared_strings.h"

#include <algorithm>

#include "engine/cell_text.h"
#include "engine/xml_util.h"

namespace sheet::engine {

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
      if (!Find(stored, std::hash<std::string_view>()(stored))) Insert(stored, index);
    }
    ++index;
  }
}

std::string_view SharedStrings::Store(std::string_view text) {
  constexpr size_t kBlockSize = 1 << 20;
  if (blocks_.empty() || blockUsed_ + text.size() > blockSize_) {
    blockSize_ = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique<char[]>(blockSize_));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::copy(text.begin(), text.end(), at);
  blockUsed_ += text.size();
  return {at, text.size()};
}

std::optional<uint32_t> SharedStrings::Find(std::string_view text, size_t hash) const {
  if (slots_.empty()) return std::nullopt;
  const size_t mask = slots_.size() - 1;
  const auto shortHash = static_cast<uint32_t>(hash);
  for (size_t slot = hash & mask; slots_[slot].entry != 0; slot = (slot + 1) & mask) {
    const Slot& s = slots_[slot];
    if (s.hash == shortHash && texts_[s.entry - 1] == text) return s.entry - 1;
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

void SharedStrings::Insert(std::string_view text, uint32_t entry) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  if (texts_.size() <= entry) texts_.resize(entry + 1);
  texts_[entry] = text;
  const size_t hash = std::hash<std::string_view>()(text);
  const size_t mask = slots_.size() - 1;
  size_t slot = hash & mask;
  while (slots_[slot].entry != 0) slot = (slot + 1) & mask;
  slots_[slot] = Slot{static_cast<uint32_t>(hash), entry + 1};
  ++used_;
}

uint32_t SharedStrings::Index(std::string_view text) {
  if (!indexed_) IndexExistingEntries();
  if (const auto found = Find(text, std::hash<std::string_view>()(text))) return *found;
  const uint32_t index = existing_ + static_cast<uint32_t>(added_.size());
  const std::string_view stored = Store(text);
  Insert(stored, index);
  added_.push_back(stored);
  return index;
}

std::string SharedStrings::Serialize() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const uint32_t unique = existing_ + static_cast<uint32_t>(added_.size());
  std::string prefix;
  if (doc_ != nullptr) {
    const pugi::xml_node root = doc_->document_element();
    prefix = NamePrefix(root);
    AppendStartTag(out, root, {"count", "uniqueCount"});
  } else {
    out += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  }
  out += " count=\"" + std::to_string(references_) + "\" uniqueCount=\"" +
         std::to_string(unique) + "\">";
  if (doc_ != nullptr) {
    for (pugi::xml_node child = doc_->document_element().first_child(); child;
         child = child.next_sibling()) {
      AppendNode(out, child);
    }
  }
  const std::string open = "<" + prefix + "si><" + prefix + "t";
  const std::string close = "</" + prefix + "t></" + prefix + "si>";
  out.reserve(out.size() + blocks_.size() * blockSize_ + added_.size() * (open.size() + 32));
  for (const std::string_view text : added_) {
    out += open;
    if (NeedsSpacePreserve(text)) out += " xml:space=\"preserve\"";
    out += '>';
    AppendCellText(out, text);
    out += close;
  }
  out += "</" + prefix + "sst>";
  return out;
}

}  // namespace sheet::engine
