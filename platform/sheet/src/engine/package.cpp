#include "engine/package.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <new>

#include "engine/deflated_part.h"
#include "engine/engine_error.h"
#include "engine/zip_writer.h"
#include "os/messages.h"

namespace sheet::engine {
namespace {

constexpr uint64_t kMaxFileSize = 1ull << 30;       // a template of 1 GiB is no template
constexpr uint64_t kMaxEntrySize = 1ull << 30;      // uncompressed size of one entry
constexpr uint64_t kMaxTotalSize = 4ull << 30;      // uncompressed size of all entries
// Entries are inflated in pieces of this size, so that memory follows what an entry really
// holds and not what its header claims.
constexpr size_t kReadChunk = 1u << 20;
// XML parts, which are kept, are inflated whole up to this size (libdeflate); other entries,
// which are only checked, up to a chunk.
constexpr uint64_t kMaxWholeKept = 64u << 20;
constexpr unsigned char kLegacySignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsXmlPart(const std::string& name) {
  const std::string lower = Lower(name);
  auto endsWith = [&](std::string_view tail) {
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(),
                                                        tail.size(), tail) == 0;
  };
  return endsWith(".xml") || endsWith(".rels");
}

std::string Damaged(const std::string& path, const std::string& cause) {
  return "Die Datei " + Quoted(path) + " ist beschädigt: " + cause + ".";
}

// The causes of a damaged package.
constexpr const char* kInconsistent = "das Inhaltsverzeichnis des Pakets ist widersprüchlich";
constexpr const char* kBadChecksum = "Prüfsummenfehler";
constexpr const char* kBadData = "die komprimierten Daten sind fehlerhaft";

constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kEncryptedFlag = 1;

uint32_t Crc(std::string_view data) { return libdeflate_crc32(0, data.data(), data.size()); }

}  // namespace

std::string SystemCause(int errorNumber) {
  uint32_t code = 0;
  switch (errorNumber) {
    case ENOENT: code = 2; break;
    case ENOTDIR: code = 3; break;
    case EACCES:
    case EPERM: code = 5; break;
    case ENOMEM: code = 14; break;
    case ENOSPC:
    case EDQUOT: code = 112; break;
    case ENAMETOOLONG: code = 123; break;
    case EROFS: return "Das Dateisystem ist schreibgeschützt";
    case EFBIG: return "Die Datei überschreitet die zulässige Größe";
    case EIO: return "Ein- oder Ausgabefehler des Datenträgers";
    default: return std::strerror(errorNumber);
  }
  std::string text = os::SystemMessageText(code, os::MessageLanguage::German).value_or("");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

std::unique_ptr<Package> Package::Open(const std::string& path) {
  struct stat info {};
  if (path.empty()) Fail("Es wurde keine Vorlagendatei angegeben.");
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      Fail("Die Datei " + Quoted(path) + " wurde nicht gefunden.");
    }
    Fail("Die Datei " + Quoted(path) + " kann nicht gelesen werden: " + SystemCause(errno) + ".");
  }
  if (S_ISDIR(info.st_mode)) Fail(Quoted(path) + " ist ein Ordner und keine Arbeitsmappe.");
  if (static_cast<uint64_t>(info.st_size) > kMaxFileSize) {
    Fail("Die Datei " + Quoted(path) + " ist zu groß für eine Arbeitsmappenvorlage.");
  }
  std::unique_ptr<Package> package(new Package());
  package->path_ = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail("Die Datei " + Quoted(path) + " kann nicht gelesen werden: " + SystemCause(errno) + ".");
  }
  package->bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) Fail("Die Datei " + Quoted(path) + " kann nicht gelesen werden.");
  const std::string& bytes = package->bytes_;
  if (bytes.size() >= sizeof kLegacySignature &&
      std::memcmp(bytes.data(), kLegacySignature, sizeof kLegacySignature) == 0) {
    Fail("Die Datei " + Quoted(path) +
         " ist eine Arbeitsmappe im alten Binärformat (.xls/.xlt) oder verschlüsselt; "
         "verwendet werden können nur .xltx, .xltm, .xlsx und .xlsm.");
  }
  ZipDirectory directory = ReadZipDirectory(bytes);
  if (directory.fault == ZipDirectory::Fault::NoZip) {
    // A zip that lost its end (a broken download or copy) starts like one.
    if (bytes.compare(0, 4, "PK\x03\x04") == 0) {
      Fail(Damaged(path, "das Inhaltsverzeichnis des Pakets fehlt, die Datei ist unvollständig"));
    }
    Fail("Die Datei " + Quoted(path) + " ist keine Arbeitsmappe (kein OOXML-Paket).");
  }
  if (directory.fault) Fail(Damaged(path, kInconsistent));
  package->entries_ = std::move(directory.entries);
  package->ReadEntries();
  return package;
}

void Package::ReadEntries() {
  uint64_t total = 0;
  std::string scratch;
  names_.reserve(entries_.size());
  for (const ZipDirectoryEntry& entry : entries_) {
    const std::string& name = entry.name;
    total += entry.size;
    if (entry.size > kMaxEntrySize || total > kMaxTotalSize) {
      Fail(Damaged(path_, "der Eintrag " + name + " ist unplausibel groß"));
    }
    if ((entry.flags & kEncryptedFlag) != 0) {
      Fail(Damaged(path_, name + ": der Inhalt ist verschlüsselt"));
    }
    if (entry.method != kStored && entry.method != kDeflated) {
      Fail(Damaged(path_, name + ": unbekanntes Kompressionsverfahren"));
    }
    names_.push_back(name);
    folded_[Lower(name)] = name;
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    // XML parts are kept for parsing; every other entry is only read through, which checks
    // its data and checksum.
    ReadEntry(entry, IsXmlPart(name) ? &cache_[name] : nullptr, scratch);
  }
}

void Package::ReadEntry(const ZipDirectoryEntry& entry, std::string* keep,
                        std::string& scratch) const {
  std::string cause;
  if (entry.method == kStored) {
    if (entry.stored.size() != entry.size) {
      cause = kInconsistent;
    } else if (Crc(entry.stored) != entry.crc) {
      cause = kBadChecksum;
    } else if (keep != nullptr) {
      keep->assign(entry.stored);
    }
  } else if (!InflateWhole(entry, keep != nullptr ? *keep : scratch,
                           keep != nullptr ? kMaxWholeKept : kReadChunk)) {
    cause = InflatePieces(entry, keep, scratch);
  }
  if (cause.empty()) return;
  if (keep != nullptr) std::string().swap(*keep);
  Fail(Damaged(path_, entry.name + ": " + cause));
}

bool Package::InflateWhole(const ZipDirectoryEntry& entry, std::string& out, uint64_t maxSize) {
  // Deflate makes at most 1032 bytes of one: an entry that claims more than its data could
  // hold is left to the piecewise inflation, so that memory follows what an entry really holds.
  constexpr uint64_t kMaxRatio = 1032;
  const uint64_t stored = entry.stored.size();
  if (entry.size > maxSize || stored > maxSize || entry.size > stored * kMaxRatio + 1024) {
    return false;
  }
  struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  static thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) return false;
  out.resize(static_cast<size_t>(entry.size));
  size_t actual = 0;
  const libdeflate_result result = libdeflate_deflate_decompress(
      decompressor.get(), entry.stored.data(), entry.stored.size(), out.data(), out.size(),
      &actual);
  if (result != LIBDEFLATE_SUCCESS || actual != out.size() || Crc(out) != entry.crc) {
    out.clear();
    return false;
  }
  return true;
}

std::string Package::InflatePieces(const ZipDirectoryEntry& entry, std::string* keep,
                                   std::string& scratch) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  // The stored bytes of an entry are less than the 1 GiB a package may hold, so they are
  // handed to zlib at once.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.stored.data()));
  stream.avail_in = static_cast<uInt>(entry.stored.size());
  if (keep != nullptr) {
    keep->clear();
    keep->reserve(static_cast<size_t>(std::min<uint64_t>(entry.size, kReadChunk * 16)));
  }
  uint64_t total = 0;
  uLong crc = crc32(0, nullptr, 0);
  int result = Z_OK;
  // One byte more than claimed may be made: that is how an entry longer than its header
  // says is found.
  while (result == Z_OK && total <= entry.size) {
    const uint64_t wanted = std::min<uint64_t>(kReadChunk, entry.size + 1 - total);
    std::string& buffer = keep != nullptr ? *keep : scratch;
    const size_t at = keep != nullptr ? buffer.size() : 0;
    buffer.resize(at + static_cast<size_t>(wanted));
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data() + at);
    stream.avail_out = static_cast<uInt>(wanted);
    result = inflate(&stream, Z_NO_FLUSH);
    const size_t made = static_cast<size_t>(wanted) - stream.avail_out;
    buffer.resize(at + made);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data() + at), static_cast<uInt>(made));
    total += made;
  }
  if (result == Z_DATA_ERROR || result == Z_NEED_DICT) return kBadData;
  if (result == Z_MEM_ERROR) throw std::bad_alloc();
  // Data that ends early or goes on, or a checksum that differs.
  if (result != Z_STREAM_END || total != entry.size || crc != entry.crc) return kBadChecksum;
  return {};
}

Package::~Package() = default;

std::optional<std::string> Package::FindEntry(const std::string& partName) const {
  const auto found = folded_.find(Lower(partName));
  if (found == folded_.end()) return std::nullopt;
  return found->second;
}

std::string Package::Take(const std::string& entryName) {
  const auto cached = cache_.find(entryName);
  if (cached == cache_.end()) return {};
  std::string data = std::move(cached->second);
  cache_.erase(cached);
  return data;
}

Package::PartWriter Package::TextPart(std::string text) {
  return [text = std::move(text)](PartSink& sink) { sink.Append(text); };
}

void Package::CopyEntry(ZipWriter& zip, const ZipDirectoryEntry& entry) {
  const bool large = entry.size >= 0xFFFFFFFFu || entry.stored.size() >= 0xFFFFFFFFu;
  const auto method =
      entry.method == kStored ? ZipWriter::Method::Stored : ZipWriter::Method::Deflated;
  zip.Begin({entry.name, method, entry.dosTime, large});
  zip.Write(entry.stored);
  zip.End(entry.crc, entry.size);
}

void Package::Write(const Changes& changes, os::ReplacingFile& file) const {
  DeflateWorkers workers;  // after the zip: parts being compressed are done before it goes
  ZipWriter zip(file);
  const uint32_t now = ZipWriter::DosTime(std::time(nullptr));
  auto writePart = [&](const std::string& name, const PartWriter& writer) {
    DeflatedPart part(zip, workers, {name, ZipWriter::Method::Deflated, now,
                            changes.large.count(name) != 0});
    writer(part);
    part.Finish();
  };
  for (size_t i = 0; i < names_.size(); ++i) {
    const std::string& name = names_[i];
    if (changes.dropped.count(name) != 0) continue;
    const auto replaced = changes.replaced.find(name);
    if (replaced != changes.replaced.end()) {
      writePart(name, replaced->second);
    } else {
      CopyEntry(zip, entries_[i]);
    }
  }
  for (const auto& [name, writer] : changes.added) writePart(name, writer);
  zip.Close();
}

}  // namespace sheet::engine
