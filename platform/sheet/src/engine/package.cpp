#include "engine/package.h"

#include <libdeflate.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <fstream>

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

std::string ZipCause(const zip_error_t* error) {
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC: return "Prüfsummenfehler";
    case ZIP_ER_INCONS: return "das Inhaltsverzeichnis des Pakets ist widersprüchlich";
    case ZIP_ER_COMPNOTSUPP: return "unbekanntes Kompressionsverfahren";
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD: return "der Inhalt ist verschlüsselt";
    case ZIP_ER_ZLIB: return "die komprimierten Daten sind fehlerhaft";
    case ZIP_ER_EOF: return "die Datei endet vorzeitig";
    default: return std::string("Zip-Fehler: ") + zip_error_strerror(const_cast<zip_error_t*>(error));
  }
}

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
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) throw std::bad_alloc();
  package->archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (package->archive_ == nullptr) {
    zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    // A zip that lost its end (a broken download or copy) starts like one.
    if (code == ZIP_ER_NOZIP && bytes.compare(0, 4, "PK\x03\x04") == 0) {
      Fail(Damaged(path, "das Inhaltsverzeichnis des Pakets fehlt, die Datei ist unvollständig"));
    }
    if (code == ZIP_ER_NOZIP) {
      Fail("Die Datei " + Quoted(path) + " ist keine Arbeitsmappe (kein OOXML-Paket).");
    }
    zip_error_t copy;
    zip_error_init_with_code(&copy, code);
    const std::string cause = ZipCause(&copy);
    zip_error_fini(&copy);
    Fail(Damaged(path, cause));
  }
  zip_error_fini(&error);
  package->ReadEntries();
  return package;
}

void Package::ReadEntries() {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  uint64_t total = 0;
  std::string scratch;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive_, i, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0) {
      Fail(Damaged(path_, "ein Eintrag hat keinen Namen"));
    }
    const std::string name = st.name;
    total += st.size;
    if (st.size > kMaxEntrySize || total > kMaxTotalSize) {
      Fail(Damaged(path_, "der Eintrag " + name + " ist unplausibel groß"));
    }
    names_.push_back(name);
    folded_[Lower(name)] = name;
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    // XML parts are kept for parsing; every other entry is only read through, which checks
    // its data and checksum.
    std::string* keep = IsXmlPart(name) ? &cache_[name] : nullptr;
    if (!InflateWhole(i, st, keep != nullptr ? *keep : scratch,
                      keep != nullptr ? kMaxWholeKept : kReadChunk)) {
      ReadEntry(i, name, st.size, keep, scratch);
    }
  }
}

bool Package::InflateWhole(zip_int64_t index, const zip_stat_t& st, std::string& out,
                           uint64_t maxSize) {
  // Deflate makes at most 1032 bytes of one: an entry that claims more than its data could
  // hold is left to the piecewise read, so that memory follows what an entry really holds.
  constexpr uint64_t kMaxRatio = 1032;
  const zip_uint64_t wanted = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                              ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
  if ((st.valid & wanted) != wanted || st.comp_method != ZIP_CM_DEFLATE ||
      st.encryption_method != ZIP_EM_NONE || st.size > maxSize || st.comp_size > maxSize ||
      st.size > st.comp_size * kMaxRatio + 1024) {
    return false;
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
  if (file == nullptr) return false;
  std::string compressed(static_cast<size_t>(st.comp_size), '\0');
  const zip_int64_t got = zip_fread(file, compressed.data(), compressed.size());
  zip_fclose(file);
  if (got != static_cast<zip_int64_t>(compressed.size())) return false;
  struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  static thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) return false;
  out.resize(static_cast<size_t>(st.size));
  size_t actual = 0;
  const libdeflate_result result = libdeflate_deflate_decompress(
      decompressor.get(), compressed.data(), compressed.size(), out.data(), out.size(), &actual);
  if (result != LIBDEFLATE_SUCCESS || actual != out.size() ||
      libdeflate_crc32(0, out.data(), out.size()) != st.crc) {
    out.clear();
    return false;
  }
  return true;
}

void Package::ReadEntry(zip_int64_t index, const std::string& name, uint64_t claimed,
                        std::string* keep, std::string& scratch) {
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) Fail(Damaged(path_, name + ": " + ZipCause(zip_get_error(archive_))));
  if (keep != nullptr) keep->reserve(static_cast<size_t>(std::min<uint64_t>(claimed, kReadChunk * 16)));
  uint64_t total = 0;
  std::string cause;
  bool failed = false;
  for (;;) {
    // One byte more than claimed may be asked for: that is how an entry longer than its
    // header says is found.
    const uint64_t wanted = std::min<uint64_t>(kReadChunk, claimed + 1 - total);
    std::string& buffer = keep != nullptr ? *keep : scratch;
    const size_t at = keep != nullptr ? buffer.size() : 0;
    buffer.resize(at + wanted);
    const zip_int64_t got = zip_fread(file, buffer.data() + at, wanted);
    if (got < 0) {
      cause = ZipCause(zip_file_get_error(file));
      failed = true;
      buffer.resize(at);
      break;
    }
    buffer.resize(at + static_cast<size_t>(got));
    total += static_cast<uint64_t>(got);
    if (got == 0 || total > claimed) break;
  }
  const int closed = zip_fclose(file);
  if (failed || total != claimed || closed != 0) {
    if (keep != nullptr) std::string().swap(*keep);
    Fail(Damaged(path_, name + ": " + (cause.empty() ? "Prüfsummenfehler" : cause)));
  }
}

Package::~Package() {
  if (archive_ != nullptr) zip_discard(archive_);
}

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

void Package::CopyEntry(ZipWriter& zip, DeflateWorkers& workers, zip_int64_t index,
                        const std::string& name) const {
  zip_stat_t st;
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
    Fail(ZipCause(zip_get_error(archive_)));
  }
  const uint32_t dosTime = ZipWriter::DosTime((st.valid & ZIP_STAT_MTIME) ? st.mtime : 0);
  const bool large = st.size >= 0xFFFFFFFFu || st.comp_size >= 0xFFFFFFFFu;
  const bool raw = st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE;
  // Stored and deflated entries are copied as they are stored; another method is deflated
  // anew, with the same contents.
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index),
                                     raw ? ZIP_FL_COMPRESSED : 0);
  if (file == nullptr) Fail(ZipCause(zip_get_error(archive_)));
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> closer(file, &zip_fclose);
  // A buffer no larger than the entry as read (most entries are small), one byte more so
  // that the end is seen in the first read; the read still ends only where the data ends.
  const uint64_t readSize = raw ? st.comp_size : st.size;
  const bool sized = (st.valid & (raw ? ZIP_STAT_COMP_SIZE : ZIP_STAT_SIZE)) != 0;
  const size_t bufferSize =
      sized ? static_cast<size_t>(std::min<uint64_t>(kReadChunk, readSize + 1)) : kReadChunk;
  auto readAll = [&](auto&& take) {
    std::string chunk(bufferSize, '\0');
    for (;;) {
      const zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
      if (got < 0) Fail(ZipCause(zip_file_get_error(file)));
      if (got == 0) break;
      take(std::string_view(chunk.data(), static_cast<size_t>(got)));
    }
  };
  if (!raw) {
    DeflatedPart part(zip, workers, {name, ZipWriter::Method::Deflated, dosTime, large});
    readAll([&](std::string_view data) { part.Append(data); });
    part.Finish();
    return;
  }
  const auto method =
      st.comp_method == ZIP_CM_STORE ? ZipWriter::Method::Stored : ZipWriter::Method::Deflated;
  zip.Begin({name, method, dosTime, large});
  readAll([&](std::string_view data) { zip.Write(data); });
  zip.End(st.crc, st.size);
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
      CopyEntry(zip, workers, static_cast<zip_int64_t>(i), name);
    }
  }
  for (const auto& [name, writer] : changes.added) writePart(name, writer);
  zip.Close();
}

}  // namespace sheet::engine
