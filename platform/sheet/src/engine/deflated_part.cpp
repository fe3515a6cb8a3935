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
// Chunks compressed at the same time. One compressing thread is about three times as fast
// as the writer of the XML; a second one keeps the writer from waiting when the machine is
// busy.
constexpr unsigned kMaxThreads = 2;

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
struct ChunkCompressor {
  isal_zstream stream{};
  std::vector<uint8_t> levelBuffer = std::vector<uint8_t>(ISAL_DEF_LVL1_DEFAULT);
};

// Compresses `piece.input` into `piece.compressed` (whose buffer is reused) as a raw
// deflate stream: the last chunk of a part ends it, the others end with a sync flush.
void DeflateChunk(ChunkCompressor& compressor, DeflatePiece& piece) {
  std::string& input = piece.input;
  piece.crc = Crc(input);
  isal_zstream& stream = compressor.stream;
  isal_deflate_init(&stream);
  stream.level = kLevel;
  stream.level_buf = compressor.levelBuffer.data();
  stream.level_buf_size = static_cast<uint32_t>(compressor.levelBuffer.size());
  stream.flush = piece.last ? NO_FLUSH : SYNC_FLUSH;
  stream.end_of_stream = piece.last ? 1 : 0;
  // Room for what XML deflates to (a tenth of it, mostly), grown below when a chunk needs
  // more: a buffer sized for the worst case would be filled, page by page, for nothing. A
  // reused buffer that is large enough is not filled again.
  const size_t room = input.size() / 4 + 1024;
  if (piece.compressed.size() < room) piece.compressed.resize(room);
  stream.next_in = reinterpret_cast<uint8_t*>(input.data());
  stream.avail_in = static_cast<uint32_t>(input.size());
  for (;;) {
    stream.next_out = reinterpret_cast<uint8_t*>(piece.compressed.data() + stream.total_out);
    stream.avail_out = static_cast<uint32_t>(piece.compressed.size() - stream.total_out);
    if (isal_deflate(&stream) != COMP_OK) Fail("die Daten lassen sich nicht komprimieren");
    // A full output buffer may hold back the end of the stream or of the flush.
    const bool done = piece.last ? stream.internal_state.state == ZSTATE_END
                                 : stream.avail_in == 0 && stream.avail_out != 0;
    if (done) break;
    piece.compressed.resize(piece.compressed.size() * 2);
  }
  piece.compressedSize = stream.total_out;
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

std::future<DeflatePiece> DeflateWorkers::Submit(DeflatePiece piece) {
  std::future<DeflatePiece> result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (workers_.empty()) {
      for (size_t i = 0; i < threads_; ++i) workers_.emplace_back(&DeflateWorkers::Work, this);
    }
    jobs_.push_back(Job{std::move(piece), {}});
    result = jobs_.back().done.get_future();
  }
  wake_.notify_one();
  return result;
}

void DeflateWorkers::GiveBack(DeflatePiece piece) {
  piece.input.clear();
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
      DeflateChunk(*compressor, job.piece);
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
  // Room for the chunk's stream (above deflate's bound for data it cannot shrink), taken here so that it comes from this
  // thread's heap and returns to it.
  piece.compressed.reserve(piece.input.size() + piece.input.size() / 64 + 64);
  size_ += piece.input.size();
  pending_.push_back(workers_.Submit(std::move(piece)));
}

void DeflatedPart::WriteOldest() {
  DeflatePiece piece = pending_.front().get();
  pending_.pop_front();
  zip_.Write(std::string_view(piece.compressed.data(), piece.compressedSize));
  crc_ = static_cast<uint32_t>(crc32_combine64(crc_, piece.crc,
                                               static_cast<z_off64_t>(piece.input.size())));
  workers_.GiveBack(std::move(piece));
}

void DeflatedPart::Flush() {
  streamed_ = true;
  Submit(false);
  // Room for a chunk and the unit that carries it past its size: the buffer is reused.
  if (text_.capacity() < kChunkSize) text_.reserve(kChunkSize + kChunkSize / 4);
  while (pending_.size() > workers_.Capacity()) WriteOldest();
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
