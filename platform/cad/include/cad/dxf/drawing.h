#pragma once
// A drawing read from a DXF file (ASCII or binary, R12 and older to R2018) into a drawing
// database, and written back without loss: records of objects that were not changed are
// copied as read, a changed object's record is rebuilt from its groups with only the groups
// of the changed values replaced, new objects are added where DXF wants them, and
// everything the database does not model is kept in place.
//
// Files the writer cannot write back in their own form (binary DXF, versions before R2000,
// files without handles, header or block records, damaged files) are read through a text
// rebuilt as ASCII DXF of R2000 or later. Unchanged, such a drawing is saved as the bytes
// it was read from; changed or repaired, it is saved in the rebuilt form (savedFormat()).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cad/db.h"
#include "cad/dxf/document.h"
#include "cad/dxf/output.h"
#include "cad/dxf/text_codec.h"

namespace dxf {

class CAD_API Drawing {
 public:
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  AcDbDatabase* database() const { return database_; }
  // Hands the database over (to a document); the drawing keeps writing it, so the new
  // owner must keep it alive as long as the drawing is used.
  std::unique_ptr<AcDbDatabase> releaseDatabase() { return std::move(ownedDatabase_); }
  const Document& document() const { return document_; }
  const TextCodec& codec() const { return codec_; }

  // Writes the drawing with the changes made to its database.
  void Write(DxfOutput& out) const;

  // What reading repaired, one German line per kind; empty for a sound file.
  const std::vector<std::string>& repairs() const { return repairs_; }
  // How many repairs were made, all kinds together.
  size_t repairCount() const { return repairCount_; }
  // The release the next save writes ("R2000", "R2018") when that is not the form of the
  // file read (its version or its encoding changes); empty when the save keeps the form.
  std::string savedFormat() const;

 private:
  friend class DrawingReader;
  friend class DrawingWriter;
  Drawing(Document document, TextCodec codec);
  // True for objects that were read from the file (they have a record).
  bool IsLoaded(AcDbObjectId id) const;
  // The index of the (first) record an object was read from; npos for new objects.
  size_t RecordOf(AcDbObjectId id) const;
  // True for block references that were read with a SEQEND after their attributes.
  bool HasSequenceEnd(AcDbObjectId reference) const;
  // A handle for a record that has no object of its own (BLOCK, ENDBLK, SEQEND of new
  // objects): taken from the database's seed once, then the same on every write.
  uint64_t ExtraHandle(AcDbObjectId id, int slot) const;

  Document document_;
  TextCodec codec_;
  std::unique_ptr<AcDbDatabase> ownedDatabase_;
  AcDbDatabase* database_;
  // By object id from firstLoadedId_: the first record the object was read from, or
  // kNoRecord (ids of other databases made while this one was read).
  static constexpr uint32_t kNoRecord = UINT32_MAX;
  uint32_t firstLoadedId_ = 0;
  std::vector<uint32_t> recordOfId_;
  std::vector<uint32_t> sequenceEnds_;  // ids of references read with a SEQEND; sorted
  mutable std::map<std::pair<uint32_t, int>, uint64_t> extraHandles_;
  uint64_t loadedHandseed_ = 0;
  // For a drawing read through a rebuilt text: the bytes of the file itself.
  std::shared_ptr<const std::string> original_;
  bool rebuilt_ = false;
  uint64_t loadedChangeCount_ = 0;
  std::vector<std::string> repairs_;
  size_t repairCount_ = 0;
  // True when saving writes original_: nothing was repaired and nothing changed since.
  bool WritesOriginal() const;
  void WriteChanges(DxfOutput& out) const;
};

// How a damaged file is treated: OPEN repairs what it can without losing anything the file
// holds; RECOVER also cuts a damaged or truncated end of the file.
enum class ReadMode { Open, Recover };

// The outcome of reading: a drawing, or the line (0: not about a line) and the reason.
struct ReadResult {
  std::unique_ptr<Drawing> drawing;
  int line = 0;
  std::string reason;
};

// Reads DXF (text or binary); `path` becomes the database's file name.
CAD_API ReadResult ReadDrawing(std::string text, const std::string& path,
                               ReadMode mode = ReadMode::Open);
// Reads a file (at most 1 GiB).
CAD_API ReadResult ReadDrawingFile(const std::string& path, ReadMode mode = ReadMode::Open);

// Writes the drawing to a temporary file in the folder of `path` and renames it over
// `path`, so that a failed save leaves the old file whole (os/replacing_file.h: a symbolic
// link is followed and its target written; temporary files a killed save left in that
// folder are removed). With `keepBackup` the previous file is kept under BackupPathOf()
// beside the file written; an older backup is replaced in one step, and no file is ever
// removed on the way. On failure returns false with a German `error`.
CAD_API bool SaveDrawing(const Drawing& drawing, const std::string& path, bool keepBackup,
                         std::string& error);

// The DXF text of a new, empty drawing (R2018, model and paper space, a root dictionary).
CAD_API std::string NewDrawingText();

// The backup name of a drawing file: "Welle.dxf" -> "Welle.bak"; a drawing named
// "Welle.bak" has the backup "Welle.bak.bak", never its own name.
CAD_API std::string BackupPathOf(const std::string& path);

}  // namespace dxf
