#include "engine/zip_writer.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "engine/engine_error.h"
#include "engine/package.h"
#include "os/replacing_file.h"

namespace sheet::engine {

// The file as minizip sees it: a position that it moves and writes at (it goes back to
// complete an entry's header once the entry's data is written).
struct ZipWriter::Target {
  os::ReplacingFile& file;
  uint64_t position = 0;
  uint64_t end = 0;
};

namespace {

using Target = ZipWriter::Target;

Target& TargetOf(voidpf stream) { return *static_cast<Target*>(stream); }

voidpf ZCALLBACK OpenTarget(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK ReadNothing(voidpf, voidpf, void*, uLong) { return 0; }

// A failed write is kept in the file's state and told by the writer's own checks, never to
// minizip: minizip's error paths (a header it cannot write) leak the entry's state, while a
// write that seems to succeed keeps minizip consistent, so that zipClose frees everything.
// The replacing file writes nothing after its first failure and is never committed.
uLong ZCALLBACK WriteTarget(voidpf, voidpf stream, const void* data, uLong size) {
  Target& target = TargetOf(stream);
  if (target.file.ok()) {
    target.file.WriteAt(target.position, std::string_view(static_cast<const char*>(data), size));
  }
  target.position += size;
  target.end = std::max(target.end, target.position);
  return size;
}

ZPOS64_T ZCALLBACK TellTarget(voidpf, voidpf stream) { return TargetOf(stream).position; }

long ZCALLBACK SeekTarget(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  Target& target = TargetOf(stream);
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: target.position = offset; return 0;
    case ZLIB_FILEFUNC_SEEK_CUR: target.position += offset; return 0;
    case ZLIB_FILEFUNC_SEEK_END: target.position = target.end + offset; return 0;
    default: return -1;
  }
}

int ZCALLBACK CloseTarget(voidpf, voidpf) { return 0; }

int ZCALLBACK TargetError(voidpf, voidpf) { return 0; }  // failures are told as above

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr uLong kUtf8NameFlag = 0x800;  // general purpose bit 11: the name is UTF-8
constexpr uLong kMadeByUnix = 3u << 8;
constexpr uLong kRegularFileRights = 0100644u << 16;  // external attributes, Unix mode

}  // namespace

ZipWriter::ZipWriter(os::ReplacingFile& file) : target_(new Target{file}) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenTarget;
  functions.zread_file = ReadNothing;
  functions.zwrite_file = WriteTarget;
  functions.ztell64_file = TellTarget;
  functions.zseek64_file = SeekTarget;
  functions.zclose_file = CloseTarget;
  functions.zerror_file = TargetError;
  functions.opaque = target_.get();
  zip_ = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
  if (zip_ == nullptr) FailWith(ZIP_ERRNO);
}

ZipWriter::~ZipWriter() {
  if (zip_ != nullptr) zipClose(zip_, nullptr);  // frees minizip's state; the file is dropped
}

void ZipWriter::FailWith(int code) const {
  if (!target_->file.ok()) Fail(SystemCause(target_->file.error()));
  if (code == ZIP_PARAMERROR) Fail("ein Teil des Pakets hat ein Format, das nicht geschrieben werden kann");
  if (code == ZIP_BADZIPFILE) Fail("ein Teil des Pakets ist für das Zip-Format zu groß");
  Fail("Zip-Fehler " + std::to_string(code));
}

void ZipWriter::Begin(const Entry& entry) {
  zip_fileinfo info{};
  info.dosDate = entry.dosTime;
  info.external_fa = kRegularFileRights;
  const int method = entry.method == Method::Deflated ? Z_DEFLATED : 0;
  const int code = zipOpenNewFileInZip4_64(
      zip_, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
      Z_BEST_SPEED, /*raw=*/1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
      kMadeByUnix, IsAscii(entry.name) ? 0 : kUtf8NameFlag, entry.large ? 1 : 0);
  if (code != ZIP_OK || !target_->file.ok()) FailWith(code);
}

void ZipWriter::Write(std::string_view stored) {
  // minizip takes at most an unsigned int at a time.
  constexpr size_t kMaxPiece = 1u << 30;
  while (!stored.empty()) {
    const size_t piece = std::min(stored.size(), kMaxPiece);
    const int code = zipWriteInFileInZip(zip_, stored.data(), static_cast<unsigned>(piece));
    if (code != ZIP_OK || !target_->file.ok()) FailWith(code);
    stored.remove_prefix(piece);
  }
}

void ZipWriter::End(uint32_t crc, uint64_t size) {
  const int code = zipCloseFileInZipRaw64(zip_, size, crc);
  if (code != ZIP_OK || !target_->file.ok()) FailWith(code);
}

void ZipWriter::Close() {
  void* zip = zip_;
  zip_ = nullptr;
  const int code = zipClose(zip, nullptr);
  if (code != ZIP_OK || !target_->file.ok()) FailWith(code);
}

uint32_t ZipWriter::DosTime(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr || local.tm_year < 80) {
    return (1u << 21) | (1u << 16);  // 1980-01-01 00:00
  }
  const auto year = static_cast<uint32_t>(std::min(local.tm_year - 80, 127));
  return year << 25 | static_cast<uint32_t>(local.tm_mon + 1) << 21 |
         static_cast<uint32_t>(local.tm_mday) << 16 | static_cast<uint32_t>(local.tm_hour) << 11 |
         static_cast<uint32_t>(local.tm_min) << 5 | static_cast<uint32_t>(local.tm_sec / 2);
}

}  // namespace sheet::engine
