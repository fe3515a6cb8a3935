#include "engine/deflated_part.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "engine/engine_error.h"

namespace sheet::engine {
namespace {

constexpr int kLevel = 1;
// Chunks under way at once: pieces that a writer hands over are written there as well.
constexpr unsigned kMaxThreads = 4;

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

libdeflate_compressor& ThreadCompressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
  if (!compressor) {
    compressor.reset(libdeflate_alloc_compressor(kLevel));
    if (!compressor) throw std::bad_alloc();
  }
  return *compressor;
}

uint32_t Crc(std::string_view data) {
  return static_cast<uint32_t>(libdeflate_crc32(0, data.data(), data.size()));
}

// A worker's compressor (ISA-L's igzip: at level 1 several times as fast as zlib for the
// same size, and it can end a piece with a sync flush), with the buffer its level needs.
class ChunkCompressor {
 public:
  // Starts the stream of `piece` (its text, checksum and output so far are dropped).
  void Begin(DeflatePiece& piece) {
    isal_deflate_init(&stream_);
    stream_.level = kLevel;
    stream_.level_buf = levelBuffer_.get();
    stream_.level_buf_size = static_cast<uint32_t>(kLevelBufferSize);
    piece.compressedSize = 0;
    piece.crc = 0;
    piece.size = 0;
  }

  // Compresses `text` into `piece.compressed` (whose buffer is reused) after what the
  // piece holds: the end of the part ends the stream, any other text ends with a sync
  // flush, so that what the piece holds is whole at every return.
  void Add(DeflatePiece& piece, std::string_view text, bool endOfPart) {
    piece.crc = static_cast<uint32_t>(libdeflate_crc32(piece.crc, text.data(), text.size()));
    piece.size += text.size();
    stream_.flush = endOfPart ? NO_FLUSH : SYNC_FLUSH;
    stream_.end_of_stream = endOfPart ? 1 : 0;
    // Room for what XML deflates to (a tenth of it, mostly), grown below when a chunk needs
    // more: a buffer sized for the worst case would be filled, page by page, for nothing. A
    // reused buffer that is large enough is not filled again.
    const size_t room = stream_.total_out + text.size() / 4 + 1024;
    if (piece.compressed.size() < room) piece.compressed.resize(room);
    stream_.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(text.data()));
    stream_.avail_in = static_cast<uint32_t>(text.size());
    for (;;) {
      stream_.next_out = reinterpret_cast<uint8_t*>(piece.compressed.data() + stream_.total_out);
      stream_.avail_out = static_cast<uint32_t>(piece.compressed.size() - stream_.total_out);
      if (isal_deflate(&stream_) != COMP_OK) Fail("die Daten lassen sich nicht komprimieren");
      // A full output buffer may hold back the end of the stream or of the flush.
      const bool done = endOfPart ? stream_.internal_state.state == ZSTATE_END
                                  : stream_.avail_in == 0 && stream_.avail_out != 0;
      if (done) break;
      piece.compressed.resize(piece.compressed.size() * 2);
    }
    piece.compressedSize = stream_.total_out;
  }

 private:
  // igzip sets up what it uses of both (Begin); zeroing them first would only touch their
  // memory, page by page, on every worker of every save.
  static constexpr size_t kLevelBufferSize = ISAL_DEF_LVL1_DEFAULT;
  isal_zstream stream_;
  std::unique_ptr<uint8_t[]> levelBuffer_ = std::make_unique_for_overwrite<uint8_t[]>(kLevelBufferSize);
};

// Where a producer running on a worker writes: each chunk it fills is compressed into the
// piece at once, so that the piece holds at most a chunk of text, whatever it produces.
class CompressingSink final : public PartSink {
 public:
  CompressingSink(ChunkCompressor& compressor, DeflatePiece& piece)
      : compressor_(compressor), piece_(piece) {
    compressor_.Begin(piece_);
    std::swap(text_, piece_.input);  // the piece's buffer, reused
    text_.clear();
  }
  ~CompressingSink() override { std::swap(text_, piece_.input); }

  // Compresses what is left; the last piece of the part ends the stream.
  void Finish() {
    compressor_.Add(piece_, text_, piece_.last);
    text_.clear();
  }

 protected:
  void Flush() override {
    compressor_.Add(piece_, text_, false);
    text_.clear();
  }

 private:
  ChunkCompressor& compressor_;
  DeflatePiece& piece_;
};

void Compress(ChunkCompressor& compressor, DeflatePiece& piece,
              const PartSink::Producer& produce) {
  if (!produce) {
    compressor.Begin(piece);
    compressor.Add(piece, piece.input, piece.last);
    return;
  }
  CompressingSink sink(compressor, piece);
  produce(sink);
  sink.Finish();
}

}  // namespace

DeflateWorkers::DeflateWorkers() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  threads_ = std::clamp(cores - 1, 1u, kMaxThreads);
}

DeflateWorkers::~DeflateWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::future<DeflatePiece> DeflateWorkers::Submit(DeflatePiece piece,
                                                 PartSink::Producer produce) {
  std::future<DeflatePiece> result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (workers_.empty()) {
      for (size_t i = 0; i < threads_; ++i) workers_.emplace_back(&DeflateWorkers::Work, this);
    }
    jobs_.push_back(Job{std::move(piece), std::move(produce), {}});
    result = jobs_.back().done.get_future();
  }
  wake_.notify_one();
  return result;
}

void DeflateWorkers::GiveBack(DeflatePiece piece) {
  // A spare keeps only its buffers: nothing of the part it served (its last piece ended
  // that part's stream) may reach the next one.
  piece.input.clear();
  piece.compressedSize = 0;
  piece.crc = 0;
  piece.size = 0;
  piece.last = false;
  spare_.push_back(std::move(piece));
}

DeflatePiece DeflateWorkers::TakeSpare() {
  if (spare_.empty()) return {};
  DeflatePiece piece = std::move(spare_.back());
  spare_.pop_back();
  return piece;
}

void DeflateWorkers::Work() {
  std::unique_ptr<ChunkCompressor> compressor;
  try {
    compressor = std::make_unique<ChunkCompressor>();
  } catch (const std::bad_alloc&) {
    // Every chunk this worker takes then fails as out of memory.
  }
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      if (!compressor) throw std::bad_alloc();
      Compress(*compressor, job.piece, job.produce);
      job.done.set_value(std::move(job.piece));
    } catch (...) {
      job.done.set_exception(std::current_exception());
    }
  }
}

DeflatedPart::DeflatedPart(ZipWriter& zip, DeflateWorkers& workers, ZipWriter::Entry entry)
    : zip_(zip), workers_(workers) {
  entry.method = ZipWriter::Method::Deflated;
  zip_.Begin(entry);
}

DeflatedPart::~DeflatedPart() {
  for (auto& piece : pending_) {
    if (piece.valid()) piece.wait();
  }
}

std::string DeflatedPart::DeflateWhole(std::string_view data) {
  libdeflate_compressor& compressor = ThreadCompressor();
  std::string out(libdeflate_deflate_compress_bound(&compressor, data.size()), '\0');
  const size_t size =
      libdeflate_deflate_compress(&compressor, data.data(), data.size(), out.data(), out.size());
  if (size == 0) Fail("die Daten lassen sich nicht komprimieren");
  out.resize(size);
  return out;
}

void DeflatedPart::Submit(bool last) {
  // The buffers come from the writing thread (and go back to it), so that the workers'
  // own heaps stay small.
  DeflatePiece piece = workers_.TakeSpare();
  std::swap(piece.input, text_);
  text_.clear();
  piece.last = last;
  // Room for the chunk's stream (above deflate's bound for data it cannot shrink), taken
  // here so that it comes from this thread's heap and returns to it.
  piece.compressed.reserve(piece.input.size() + piece.input.size() / 64 + 64);
  pending_.push_back(workers_.Submit(std::move(piece)));
}

void DeflatedPart::Produce(Producer produce) {
  streamed_ = true;
  if (!text_.empty()) Submit(false);
  DeflatePiece piece = workers_.TakeSpare();
  // Room for the chunk the producer's sink fills and for its stream, as above.
  if (piece.input.capacity() < kChunkSize) piece.input.reserve(kChunkSize + kChunkSize / 4);
  piece.compressed.reserve(kChunkSize + kChunkSize / 64 + 64);
  pending_.push_back(workers_.Submit(std::move(piece), std::move(produce)));
  KeepWithinCapacity();
}

void DeflatedPart::KeepWithinCapacity() {
  while (pending_.size() > workers_.Capacity()) WriteOldest();
}

void DeflatedPart::WriteOldest() {
  DeflatePiece piece = pending_.front().get();
  pending_.pop_front();
  zip_.Write(std::string_view(piece.compressed.data(), piece.compressedSize));
  crc_ = static_cast<uint32_t>(
      crc32_combine64(crc_, piece.crc, static_cast<z_off64_t>(piece.size)));
  size_ += piece.size;
  workers_.GiveBack(std::move(piece));
}

void DeflatedPart::Flush() {
  streamed_ = true;
  Submit(false);
  // Room for a chunk and the unit that carries it past its size: the buffer is reused.
  if (text_.capacity() < kChunkSize) text_.reserve(kChunkSize + kChunkSize / 4);
  KeepWithinCapacity();
}

void DeflatedPart::Finish() {
  if (!streamed_) {
    zip_.Write(DeflateWhole(text_));
    zip_.End(Crc(text_), text_.size());
    text_.clear();
    return;
  }
  Submit(true);
  while (!pending_.empty()) WriteOldest();
  zip_.End(crc_, size_);
}

}  // namespace sheet::engine
