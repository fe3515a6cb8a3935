#pragma once
// Where a part's text goes while it is written: writers append to Text() and call Poll()
// after each unit of the part (a row, an entry); a sink that streams takes the text written
// so far whenever it has grown past a chunk, so that no part needs to exist in memory whole.

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace sheet::engine {

class PartSink {
 public:
  static constexpr size_t kChunkSize = size_t{1} << 19;

  virtual ~PartSink() = default;

  std::string& Text() { return text_; }
  void Poll() {
    if (text_.size() >= kChunkSize) Flush();
  }
  // Appends `text` in pieces of at most a chunk.
  void Append(std::string_view text);
  // Appends `node` and everything below it as pugixml writes it (no indentation).
  void AppendNode(const pugi::xml_node& node);

 protected:
  // Takes Text() (and leaves it empty).
  virtual void Flush() = 0;

  std::string text_;
};

// A sink that keeps the whole part, for parts that are wanted as one text.
class StringSink final : public PartSink {
 public:
  std::string Take() {
    Keep();
    return std::move(kept_);
  }

 protected:
  void Flush() override { Keep(); }

 private:
  void Keep() {
    kept_ += text_;
    text_.clear();
  }
  std::string kept_;
};

}  // namespace sheet::engine
