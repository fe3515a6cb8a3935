// The package reader on packages built byte by byte: what it reads from a sound package
// (stored and deflated entries, entries whose sizes follow their data, sizes of 4 GiB
// form), and the cause it names for each kind of damage, and that an untouched entry is
// written again exactly as it was stored.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/package.h"
#include "engine/zip_writer.h"
#include "os/replacing_file.h"
#include "test_workbooks.h"

namespace {

using sheet::engine::EngineError;
using sheet::engine::Package;
using sheet::engine::ZipWriter;

// The fields of one entry's header, as written in its local header or the central directory.
struct Header {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 8;
  uint32_t dosTime = 0x5A256000;  // 2025-01-05 12:00
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  bool zip64 = false;  // sizes written in a zip64 extra field
};

struct RawEntry {
  Header local;
  Header central;
  std::string stored;      // the bytes after the local header
  std::string descriptor;  // written after the data (entries with flag 8)
};

std::string Deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

RawEntry Entry(const std::string& name, const std::string& data, uint16_t method = 8) {
  RawEntry e;
  e.local.name = name;
  e.local.method = method;
  e.local.crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  e.stored = method == 8 ? Deflate(data) : data;
  e.local.compressedSize = e.stored.size();
  e.local.size = data.size();
  e.central = e.local;
  return e;
}

void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

void PutHeader(std::string& out, const Header& h, bool central, uint64_t offset) {
  Put(out, central ? 0x02014b50 : 0x04034b50, 4);
  if (central) Put(out, 45, 2);
  Put(out, h.zip64 ? 45 : 20, 2);
  Put(out, h.flags, 2);
  Put(out, h.method, 2);
  Put(out, h.dosTime, 4);
  Put(out, h.crc, 4);
  Put(out, h.zip64 ? 0xFFFFFFFFu : h.compressedSize, 4);
  Put(out, h.zip64 ? 0xFFFFFFFFu : h.size, 4);
  Put(out, h.name.size(), 2);
  Put(out, h.zip64 ? 20 : 0, 2);
  if (central) {
    Put(out, 0, 2);  // comment
    Put(out, 0, 2);  // disk
    Put(out, 0, 2);  // internal attributes
    Put(out, 0, 4);  // external attributes
    Put(out, offset, 4);
  }
  out += h.name;
  if (h.zip64) {
    Put(out, 1, 2);
    Put(out, 16, 2);
    Put(out, h.size, 8);
    Put(out, h.compressedSize, 8);
  }
}

std::string Build(const std::vector<RawEntry>& entries) {
  std::string out;
  std::vector<uint64_t> offsets;
  for (const RawEntry& e : entries) {
    offsets.push_back(out.size());
    PutHeader(out, e.local, false, 0);
    out += e.stored;
    out += e.descriptor;
  }
  const uint64_t directory = out.size();
  for (size_t i = 0; i < entries.size(); ++i) PutHeader(out, entries[i].central, true, offsets[i]);
  const uint64_t directorySize = out.size() - directory;
  Put(out, 0x06054b50, 4);
  Put(out, 0, 4);
  Put(out, entries.size(), 2);
  Put(out, entries.size(), 2);
  Put(out, directorySize, 4);
  Put(out, directory, 4);
  Put(out, 0, 2);
  return out;
}

const std::string kSheet =
    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
const std::string kPicture(3000, '\x7f');

std::vector<RawEntry> SoundEntries() {
  return {Entry("[Content_Types].xml", "<Types/>"), Entry("xl/worksheets/sheet1.xml", kSheet),
          Entry("xl/media/image1.png", kPicture, 0)};
}

class PackageTest : public testing::Test {
 protected:
  std::string Save(const std::string& bytes) {
    const std::string path = folder.File("paket.xlsx");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The description of the failure of opening `bytes`; empty when it opened.
  std::string OpenFailure(const std::string& bytes) {
    try {
      Package::Open(Save(bytes));
    } catch (const EngineError& error) {
      return error.description;
    }
    return {};
  }
  sheet_test::TempFolder folder;
};

TEST_F(PackageTest, ReadsStoredDeflatedAndDescribedEntries) {
  auto entries = SoundEntries();
  // Sizes and checksum in a descriptor after the data, zero in the local header.
  RawEntry described = Entry("xl/workbook.xml", "<workbook/>");
  described.local.flags = described.central.flags = 8;
  described.local.crc = 0;
  described.local.compressedSize = described.local.size = 0;
  Put(described.descriptor, 0x08074b50, 4);
  Put(described.descriptor, described.central.crc, 4);
  Put(described.descriptor, described.central.compressedSize, 4);
  Put(described.descriptor, described.central.size, 4);
  entries.push_back(described);
  RawEntry large = Entry("xl/styles.xml", "<styleSheet/>");
  large.local.zip64 = large.central.zip64 = true;
  entries.push_back(large);
  entries.push_back(Entry("xl/folder/", "", 0));

  auto package = Package::Open(Save(Build(entries)));
  EXPECT_EQ(package->Entries(),
            (std::vector<std::string>{"[Content_Types].xml", "xl/worksheets/sheet1.xml",
                                      "xl/media/image1.png", "xl/workbook.xml", "xl/styles.xml",
                                      "xl/folder/"}));
  EXPECT_EQ(package->Take("xl/worksheets/sheet1.xml"), kSheet);
  EXPECT_EQ(package->Take("xl/workbook.xml"), "<workbook/>");
  EXPECT_EQ(package->Take("xl/styles.xml"), "<styleSheet/>");
  EXPECT_EQ(package->Take("xl/media/image1.png"), "");  // not XML: never kept
  EXPECT_EQ(package->FindEntry("XL/Worksheets/Sheet1.XML"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(package->FindEntry("xl/worksheets/sheet2.xml"), std::nullopt);
}

TEST_F(PackageTest, UntouchedEntriesAreWrittenAsStored) {
  auto entries = SoundEntries();
  const std::string source = Save(Build(entries));
  auto package = Package::Open(source);
  const std::string target = folder.File("neu.xlsx");
  {
    os::ReplacingFile file(target);
    Package::Changes changes;
    changes.replaced["[Content_Types].xml"] = Package::TextPart("<Types a=\"1\"/>");
    package->Write(changes, file);
    ASSERT_TRUE(file.Commit());
  }
  std::ifstream in(target, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 1; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].local.name);
    const RawEntry& e = entries[i];
    const size_t at = written.find("PK\x03\x04", 0);
    ASSERT_NE(at, std::string::npos);
    const size_t name = written.find(e.local.name);
    ASSERT_NE(name, std::string::npos);
    // The stored bytes follow the local header, as they were, and keep the entry's time.
    EXPECT_NE(written.find(e.stored, name), std::string::npos);
    std::string time;
    Put(time, e.local.dosTime, 4);
    EXPECT_EQ(written.compare(name - 30 + 10, 4, time), 0);
  }
  const auto read = sheet_test::ReadZip(target);
  EXPECT_EQ(read.at("xl/worksheets/sheet1.xml").data, kSheet);
  EXPECT_EQ(read.at("xl/media/image1.png").data, kPicture);
  EXPECT_EQ(read.at("[Content_Types].xml").data, "<Types a=\"1\"/>");
}

// A package our own writer wrote, with room for large sizes in an entry, reads back.
TEST_F(PackageTest, ReadsWhatTheWriterWroteWithLargeSizes) {
  const std::string path = folder.File("gross.xlsx");
  const std::string deflated = Deflate(kSheet);
  const auto crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(kSheet.data()), static_cast<uInt>(kSheet.size())));
  {
    os::ReplacingFile file(path);
    ZipWriter zip(file);
    for (const bool large : {true, false}) {
      zip.Begin({large ? "gross.xml" : "klein.xml", ZipWriter::Method::Deflated,
                 ZipWriter::DosTime(0), large});
      zip.Write(deflated);
      zip.End(crc, kSheet.size());
    }
    zip.Close();
    ASSERT_TRUE(file.Commit());
  }
  auto package = Package::Open(path);
  EXPECT_EQ(package->Take("gross.xml"), kSheet);
  EXPECT_EQ(package->Take("klein.xml"), kSheet);
}

struct DamageCase {
  const char* name;
  std::function<void(std::vector<RawEntry>&)> entries;  // damage to the entries, if any
  std::function<void(std::string&)> bytes;              // then to the package's bytes, if any
  const char* cause;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The sheet entry, the second one.
RawEntry& Sheet(std::vector<RawEntry>& e) { return e[1]; }

size_t DirectoryStart(const std::string& bytes) { return bytes.find("PK\x01\x02"); }

const DamageCase kDamageCases[] = {
    {"NoEndOfDirectory", nullptr, [](std::string& b) { b.resize(DirectoryStart(b) + 10); },
     "das Inhaltsverzeichnis des Pakets fehlt, die Datei ist unvollständig"},
    {"DirectoryOffsetOutside", nullptr,
     [](std::string& b) { b[b.size() - 6 + 3] = '\x40'; },
     "das Inhaltsverzeichnis des Pakets ist widersprüchlich"},
    {"DirectoryEntryBroken", nullptr,
     [](std::string& b) { b[DirectoryStart(b) + 2] = 'X'; },
     "das Inhaltsverzeichnis des Pakets fehlt, die Datei ist unvollständig"},
    {"EntryOutsideThePackage",
     [](auto& e) { Sheet(e).local.compressedSize = Sheet(e).central.compressedSize = 1u << 20; },
     nullptr, "das Inhaltsverzeichnis des Pakets fehlt, die Datei ist unvollständig"},
    {"TruncatedDeflateStream",
     [](auto& e) {
       Sheet(e).stored.resize(Sheet(e).stored.size() / 2);
       Sheet(e).local.compressedSize = Sheet(e).central.compressedSize = Sheet(e).stored.size();
     },
     nullptr, "xl/worksheets/sheet1.xml: Prüfsummenfehler"},
    {"ChecksumMismatch",
     [](auto& e) { Sheet(e).local.crc = Sheet(e).central.crc ^= 1; }, nullptr,
     "xl/worksheets/sheet1.xml: Prüfsummenfehler"},
    {"StoredChecksumMismatch",
     [](auto& e) { e[2].local.crc = e[2].central.crc ^= 1; }, nullptr,
     "xl/media/image1.png: Prüfsummenfehler"},
    {"LargerThanClaimed",
     [](auto& e) { Sheet(e).local.size = Sheet(e).central.size -= 10; }, nullptr,
     "xl/worksheets/sheet1.xml: Prüfsummenfehler"},
    {"SmallerThanClaimed",
     [](auto& e) { Sheet(e).local.size = Sheet(e).central.size += 10; }, nullptr,
     "xl/worksheets/sheet1.xml: Prüfsummenfehler"},
    {"StoredSizesDiffer",
     [](auto& e) { e[2].local.size = e[2].central.size += 1; }, nullptr,
     "xl/media/image1.png: das Inhaltsverzeichnis des Pakets ist widersprüchlich"},
    {"Encrypted", [](auto& e) { Sheet(e).local.flags = Sheet(e).central.flags = 1; }, nullptr,
     "der Inhalt ist verschlüsselt"},
    {"UnknownMethod", [](auto& e) { Sheet(e).local.method = Sheet(e).central.method = 7; },
     nullptr, "unbekanntes Kompressionsverfahren"},
    {"LocalNameDiffers", [](auto& e) { Sheet(e).local.name[0] = 'y'; }, nullptr,
     "das Inhaltsverzeichnis des Pakets ist widersprüchlich"},
    {"LocalMethodDiffers", [](auto& e) { e[2].local.method = 8; }, nullptr,
     "das Inhaltsverzeichnis des Pakets ist widersprüchlich"},
    {"LocalSizeDiffers", [](auto& e) { Sheet(e).local.compressedSize += 1; }, nullptr,
     "das Inhaltsverzeichnis des Pakets ist widersprüchlich"},
    {"LocalChecksumDiffers", [](auto& e) { Sheet(e).local.crc ^= 1; }, nullptr,
     "das Inhaltsverzeichnis des Pakets ist widersprüchlich"},
    {"DuplicateName", [](auto& e) { e.push_back(Entry("xl/worksheets/sheet1.xml", "<x/>")); },
     nullptr, "das Inhaltsverzeichnis des Pakets ist widersprüchlich"},
    {"CorruptDeflateData",
     [](auto& e) {
       for (size_t i = 2; i < Sheet(e).stored.size(); i += 3) Sheet(e).stored[i] ^= 0x5A;
     },
     nullptr, "xl/worksheets/sheet1.xml"},
};

class PackageDamageTest : public PackageTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(PackageDamageTest, NamesTheCause) {
  auto entries = SoundEntries();
  if (GetParam().entries) GetParam().entries(entries);
  std::string bytes = Build(entries);
  if (GetParam().bytes) GetParam().bytes(bytes);
  const std::string failure = OpenFailure(bytes);
  EXPECT_NE(failure.find("paket.xlsx"), std::string::npos) << failure;
  EXPECT_NE(failure.find(GetParam().cause), std::string::npos) << failure;
}

INSTANTIATE_TEST_SUITE_P(Damage, PackageDamageTest, testing::ValuesIn(kDamageCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
