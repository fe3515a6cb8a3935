#pragma once
// A part written into a zip entry as deflated data (level 1: speed before size) while its
// text is produced. A part that ends within its first chunk is compressed whole by
// libdeflate. A larger part is compressed chunk by chunk on worker threads, each chunk a
// deflate stream of its own that ends on a byte boundary with a sync flush (zlib), so that
// the chunks joined in order are one stream; at most a few chunks are in memory at once.

#include <cstdint>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include "engine/part_sink.h"
#include "engine/zip_writer.h"

namespace sheet::engine {

class DeflatedPart final : public PartSink {
 public:
  // Begins the entry; `entry.method` is taken as Deflated.
  DeflatedPart(ZipWriter& zip, ZipWriter::Entry entry);
  // Waits for chunks still being compressed (their output is dropped).
  ~DeflatedPart() override;

  // Compresses what is left and ends the entry. Fails with EngineError.
  void Finish();

  // Compresses `data` whole (libdeflate, level 1).
  static std::string DeflateWhole(std::string_view data);

 protected:
  void Flush() override;

 private:
  struct Piece {
    std::string input;  // the chunk, handed back for reuse
    std::string compressed;
    uint32_t crc = 0;
  };
  // Compresses `piece.input` into `piece.compressed`, whose buffer is reused.
  static Piece DeflateChunk(Piece piece, bool last);
  void Submit(bool last);
  void WriteOldest();

  ZipWriter& zip_;
  bool streamed_ = false;
  std::deque<std::future<Piece>> pending_;
  std::vector<Piece> spare_;  // buffers of chunks written, for the next ones
  size_t maxPending_ = 1;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
};

}  // namespace sheet::engine
