#include "cad/dxf/record_editor.h"

#include <algorithm>
#include <deque>

#include "cad/dxf/text_format.h"

namespace dxf {
namespace {

// Code layouts of new groups, shared by every editor: a few dozen distinct codes at most.
std::string_view CodeLayout(int code, bool pad) {
  // A deque, because emplace_back leaves its elements in place and views returned earlier stay
  // valid.
  static std::deque<std::pair<int, std::string>> layouts;
  // Unpadded codes get negative keys, so one list serves both layouts: code 10 has key 10 padded
  // and -11 unpadded.
  const int key = pad ? code : -1 - code;
  for (const auto& [known, text] : layouts) {
    if (known == key) return text;
  }
  layouts.emplace_back(key, pad ? FormatGroupCode(code) : std::to_string(code));
  return layouts.back().second;
}

}  // namespace

RecordEditor::RecordEditor(const Style& style) : style_(&style) {}

RecordEditor::RecordEditor(std::string_view recordText, int firstLine, const Style& style)
    : style_(&style) {
  // A group is two lines: room for them at once, and no more (a long text is one group).
  const auto lines = std::count(recordText.begin(), recordText.end(), '\n');
  groups_.reserve(static_cast<size_t>(lines) / 2 + 1);
  DxfTokenizer tokens(recordText, 0, firstLine);
  DxfToken token;
  while (tokens.Next(token)) {
    groups_.push_back(EditableGroup{token.code, token.codeText, token.codeEol,
                                    std::string(token.value), token.valueEol, token.line,
                                    token.value});
  }
}

namespace {

// The group's bytes as read, when it still stands so: its value unchanged and its lines,
// with both line ends, one span of the text. Empty otherwise.
std::string_view SpanAsRead(const EditableGroup& group) {
  if (group.read.data() == nullptr || group.codeEol.empty() || group.valueEol.empty()) return {};
  const char* const begin = group.codeText.data();
  const bool joined = begin + group.codeText.size() == group.codeEol.data() &&
                      group.codeEol.data() + group.codeEol.size() == group.read.data() &&
                      group.read.data() + group.read.size() == group.valueEol.data();
  if (!joined || group.value != group.read) return {};
  return std::string_view(begin, static_cast<size_t>(group.valueEol.data() + group.valueEol.size() - begin));
}

}  // namespace

size_t RecordEditor::Find(int code, size_t from) const {
  for (size_t i = from; i < groups_.size(); ++i) {
    if (groups_[i].code == code) return i;
  }
  return std::string::npos;
}

void RecordEditor::SetValue(size_t index, std::string value) {
  groups_[index].value = std::move(value);
}

// An index equal to the group count appends. Later groups move up by one, so indexes found before
// are stale.
void RecordEditor::Insert(size_t index, int code, std::string value) {
  EditableGroup group;
  group.code = code;
  group.codeText = CodeLayout(code, style_->padCodes);
  group.codeEol = style_->eol;
  group.value = std::move(value);
  group.valueEol = style_->eol;
  groups_.insert(groups_.begin() + static_cast<long>(index), std::move(group));
}

void RecordEditor::WriteTo(DxfOutput& out) const {
  for (const EditableGroup& group : groups_) {
    if (const std::string_view span = SpanAsRead(group); !span.empty()) {
      out.Write(span);
      continue;
    }
    out.Write(group.codeText);
    out.Write(group.codeEol.empty() ? std::string_view(style_->eol) : group.codeEol);
    out.Write(group.value);
    out.Write(group.valueEol.empty() ? std::string_view(style_->eol) : group.valueEol);
  }
}

std::string RecordEditor::ToText() const {
  StringOutput out;
  WriteTo(out);
  return out.text;
}

}  // namespace dxf
