// A deflated part whose pieces are written on the compressing workers: the entry holds the
// text written and produced, in the order given, as one stream with the right checksum,
// whatever the pieces' sizes; a producer's failure fails the part.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/deflated_part.h"
#include "engine/engine_error.h"
#include "engine/zip_writer.h"
#include "os/replacing_file.h"
#include "test_workbooks.h"

namespace {

using sheet::engine::DeflatedPart;
using sheet::engine::DeflateWorkers;
using sheet::engine::EngineError;
using sheet::engine::PartSink;
using sheet::engine::ZipWriter;

constexpr size_t kChunk = PartSink::kChunkSize;

// Text like a sheet's rows (it deflates well), or bytes that do not deflate at all.
std::string Rows(size_t size, uint32_t seed) {
  std::string text;
  for (uint32_t i = seed; text.size() < size; ++i) {
    text += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) +
            "\" t=\"s\"><v>" + std::to_string(i * 7 % 1000) + "</v></c></row>";
  }
  text.resize(size);
  return text;
}

std::string Noise(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& byte : bytes) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<char>(state >> 56);
  }
  return bytes;
}

// One step of writing the part: text written by the caller, or a piece handed to the
// workers, written there in units of `unit` bytes with a poll after each.
struct Step {
  bool produced = false;
  std::string text;
  size_t unit = 4096;
};

Step Written(std::string text) { return {false, std::move(text)}; }
Step Produced(std::string text, size_t unit = 4096) { return {true, std::move(text), unit}; }

void Run(DeflatedPart& part, const Step& step) {
  if (!step.produced) {
    part.Append(step.text);
    return;
  }
  part.Produce([text = step.text, unit = step.unit](PartSink& sink) {
    for (size_t at = 0; at < text.size(); at += unit) {
      sink.Text().append(text, at, unit);
      sink.Poll();
    }
  });
}

// A part streamed through the workers before the part under test, so that the pieces the
// part takes have served another part (whose last piece ended its stream) before.
const std::string kPartBefore = Rows(2 * kChunk + 3, 99);

std::string WritePart(const std::string& path, const std::vector<Step>& steps) {
  os::ReplacingFile file(path);
  {
    DeflateWorkers workers;
    ZipWriter zip(file);
    {
      DeflatedPart before(zip, workers, {"before.xml", ZipWriter::Method::Deflated, 0, false});
      before.Append(kPartBefore);
      before.Finish();
    }
    DeflatedPart part(zip, workers, {"part.xml", ZipWriter::Method::Deflated, 0, false});
    for (const Step& step : steps) Run(part, step);
    part.Finish();
    zip.Close();
  }
  EXPECT_TRUE(file.Commit());
  std::string expected;
  for (const Step& step : steps) expected += step.text;
  return expected;
}

struct PieceCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class DeflatedPartTest : public testing::TestWithParam<PieceCase> {
 protected:
  sheet_test::TempFolder folder;
};

TEST_P(DeflatedPartTest, TheEntryHoldsEveryPieceInOrder) {
  const std::string path = folder.File("part.zip");
  const std::string expected = WritePart(path, GetParam().steps);
  const auto entries = sheet_test::ReadZip(path);  // checks the checksum as it reads
  ASSERT_EQ(entries.count("before.xml"), 1u);
  EXPECT_TRUE(entries.at("before.xml").data == kPartBefore);
  ASSERT_EQ(entries.count("part.xml"), 1u);
  const std::string& data = entries.at("part.xml").data;
  ASSERT_EQ(data.size(), expected.size());
  EXPECT_TRUE(data == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, DeflatedPartTest,
    testing::Values(
        PieceCase{"ProducedBetweenWrittenText",
                  {Written("<sheetData>"), Produced(Rows(kChunk / 2, 1)),
                   Produced(Rows(3 * kChunk + 17, 2)), Written(Rows(100, 3)),
                   Produced(Rows(kChunk, 4)), Written("</sheetData>")}},
        PieceCase{"EndsWithAProducedPiece",
                  {Written(Rows(kChunk + 5, 5)), Produced(Rows(2 * kChunk, 6))}},
        PieceCase{"OnlyProducedPieces",
                  {Produced(Rows(kChunk / 3, 7)), Produced(Rows(kChunk / 3, 8))}},
        PieceCase{"EmptyProducedPieces",
                  {Written("<a>"), Produced(""), Produced(""), Written("</a>"), Produced("")}},
        // More pieces than workers, so that pieces are written while others are produced.
        PieceCase{"ManySmallPieces",
                  [] {
                    std::vector<Step> steps;
                    for (uint32_t i = 0; i < 40; ++i) {
                      steps.push_back(Produced(Rows(1000 + i * 37, i)));
                      if (i % 3 == 0) steps.push_back(Written(Rows(i, i)));
                    }
                    return steps;
                  }()},
        // Text that does not deflate grows the output beyond the room first given to it.
        PieceCase{"IncompressiblePieces",
                  {Produced(Noise(kChunk + 1000, 9), 100000), Written(Noise(kChunk, 10)),
                   Produced(Noise(1000, 11))}},
        // One unit of a producer far larger than a chunk.
        PieceCase{"AUnitLargerThanAChunk",
                  {Produced(Rows(5 * kChunk / 2, 12), 5 * kChunk / 2), Written("x")}}),
    [](const testing::TestParamInfo<PieceCase>& param) { return std::string(param.param.name); });

// A producer that fails fails the part with its error; the file is not committed.
TEST(DeflatedPartFailureTest, AFailingProducerFailsThePart) {
  sheet_test::TempFolder folder;
  const std::string path = folder.File("part.zip");
  os::ReplacingFile file(path);
  try {
    DeflateWorkers workers;
    ZipWriter zip(file);
    DeflatedPart part(zip, workers, {"part.xml", ZipWriter::Method::Deflated, 0, false});
    part.Append(Rows(kChunk + 1, 1));
    part.Produce([](PartSink& sink) {
      sink.Text() += "<row/>";
      sheet::engine::Fail("Zeile nicht lesbar");
    });
    part.Produce([](PartSink& sink) { sink.Text() += "<row/>"; });
    part.Finish();
    FAIL() << "the part was finished";
  } catch (const EngineError& error) {
    EXPECT_EQ(error.description, "Zeile nicht lesbar");
  }
}

}  // namespace
