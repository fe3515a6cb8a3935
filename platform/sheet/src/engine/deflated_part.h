#pragma once
// A part written into a zip entry as deflated data (level 1: speed before size) while its
// text is produced. A part that ends within its first chunk is compressed whole by
// libdeflate. A larger part is compressed chunk by chunk on worker threads, each chunk a
// deflate stream of its own that ends on a byte boundary with a sync flush (igzip), so that
// the chunks joined in order are one stream; at most a few chunks are in memory at once.
// A writer may also hand pieces of the part to the workers to be written there
// (PartSink::Produce): a worker writes such a piece and compresses it as it grows.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/part_sink.h"
#include "engine/zip_writer.h"

namespace sheet::engine {

// A chunk on its way through a worker, with the buffers that come back for the next one.
struct DeflatePiece {
  std::string input;
  std::string compressed;  // its first `compressedSize` bytes; the buffer keeps its size
  size_t compressedSize = 0;
  uint32_t crc = 0;   // of the piece's text
  uint64_t size = 0;  // of the piece's text
  bool last = false;
};

// The worker threads of one package being written, started when the first chunk comes;
// each keeps its compressor for every chunk it takes.
class DeflateWorkers {
 public:
  DeflateWorkers();
  ~DeflateWorkers();
  DeflateWorkers(const DeflateWorkers&) = delete;
  DeflateWorkers& operator=(const DeflateWorkers&) = delete;

  // Chunks that may be under way at once.
  size_t Capacity() const { return threads_; }
  // Compresses `piece.input`, or, with a producer, the text it writes.
  std::future<DeflatePiece> Submit(DeflatePiece piece, PartSink::Producer produce = {});
  // Buffers of a chunk that was written, and a piece to fill with them.
  void GiveBack(DeflatePiece piece);
  DeflatePiece TakeSpare();

 private:
  struct Job {
    DeflatePiece piece;
    PartSink::Producer produce;
    std::promise<DeflatePiece> done;
  };
  void Work();

  size_t threads_ = 1;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::vector<DeflatePiece> spare_;
};

class DeflatedPart final : public PartSink {
 public:
  // Begins the entry; `entry.method` is taken as Deflated.
  DeflatedPart(ZipWriter& zip, DeflateWorkers& workers, ZipWriter::Entry entry);
  // Waits for chunks still being compressed (their output is dropped).
  ~DeflatedPart() override;

  // Compresses what is left and ends the entry. Fails with EngineError, also for an error
  // a producer raised.
  void Finish();

  // Runs `produce` on a worker: what was written before it is compressed as a chunk.
  void Produce(Producer produce) override;
  bool ProducesApart() const override { return true; }

  // Compresses `data` whole (libdeflate, level 1).
  static std::string DeflateWhole(std::string_view data);

 protected:
  void Flush() override;

 private:
  void Submit(bool last);
  void KeepWithinCapacity();
  void WriteOldest();

  ZipWriter& zip_;
  DeflateWorkers& workers_;
  bool streamed_ = false;
  std::deque<std::future<DeflatePiece>> pending_;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
};

}  // namespace sheet::engine
