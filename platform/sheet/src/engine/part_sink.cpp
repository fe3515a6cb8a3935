/*
 * Splits text into pieces that fill a sink's chunk, and sends pugixml's output down the same path,
 * so a large node is flushed while it is still being printed.
 */
#include "engine/part_sink.h"

#include <algorithm>

namespace sheet::engine {
namespace {

class SinkWriter final : public pugi::xml_writer {
 public:
  explicit SinkWriter(PartSink& sink) : sink_(sink) {}
  void write(const void* data, size_t size) override {
    sink_.Append(std::string_view(static_cast<const char*>(data), size));
  }

 private:
  PartSink& sink_;
};

}  // namespace

void PartSink::Append(std::string_view text) {
  while (!text.empty()) {
    // Text() may already hold more than a chunk, where the unsigned difference would wrap.
    const size_t room = text_.size() < kChunkSize ? kChunkSize - text_.size() : 0;
    const size_t piece = std::min(room, text.size());  // none when full: Poll flushes
    text_.append(text.substr(0, piece));
    text.remove_prefix(piece);
    Poll();
  }
}

void PartSink::AppendNode(const pugi::xml_node& node) {
  SinkWriter writer(*this);
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

}  // namespace sheet::engine
