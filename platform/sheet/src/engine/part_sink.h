#pragma once
// Where a part's text goes while it is written: writers append to Text() and call Poll()
// after each unit of the part (a row, an entry); a sink that streams takes the text written
// so far whenever it has grown past a chunk, so that no part needs to exist in memory whole.

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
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

  // Writes a piece of the part that follows what was written so far. A producer writes
  // into the sink it is given as into this one (Text(), Poll()). A sink that produces
  // apart may run it on another thread, at the same time as producers given before or
  // after it, and at the latest before the part is finished: a producer reads only what
  // stays unchanged while the part is written. This sink runs it at once.
  using Producer = std::function<void(PartSink&)>;
  virtual void Produce(Producer produce) { produce(*this); }
  // True when Produce runs producers apart, so that a writer gains by splitting its work.
  virtual bool ProducesApart() const { return false; }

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
