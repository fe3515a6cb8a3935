// The binary DXF front-end: every value type by its code, the 1-byte codes of R12 with the
// 255 escape, and damaged files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "cad/dxf/binary_tokenizer.h"

namespace {

// Builds a binary DXF file group by group, little endian.
class BinaryFile {
 public:
  explicit BinaryFile(bool shortCodes = false) : shortCodes_(shortCodes), bytes_(dxf::kBinarySentinel) {}
  BinaryFile& Code(int code) {
    // In the short form a code below 255 takes a single byte. 255 itself cannot, because that byte
    // marks the escape, so codes from 255 up go out as FF and two more bytes: 1001 becomes FF E9
    // 03 on a little endian host.
    if (shortCodes_ && code < 255) {
      bytes_ += static_cast<char>(code);
      return *this;
    }
    if (shortCodes_) bytes_ += '\xFF';
    return Raw<uint16_t>(static_cast<uint16_t>(code));
  }
  BinaryFile& Text(int code, const std::string& value) {
    Code(code);
    bytes_ += value;
    bytes_ += '\0';
    return *this;
  }
  // T sets how many bytes follow the code, so callers name it: Value<int16_t>(62, -7) adds two,
  // while a deduced int would add four and shift every later group.
  template <typename T>
  BinaryFile& Value(int code, T value) {
    Code(code);
    return Raw<T>(value);
  }
  // The length goes into one byte, so data may hold at most 255 bytes; a longer string would have
  // its length wrapped.
  BinaryFile& Chunk(int code, const std::string& data) {
    Code(code);
    bytes_ += static_cast<char>(data.size());
    bytes_ += data;
    return *this;
  }
  BinaryFile& Append(const std::string& raw) {
    bytes_ += raw;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  template <typename T>
  BinaryFile& Raw(T value) {
    char data[sizeof value];
    std::memcpy(data, &value, sizeof value);
    bytes_.append(data, sizeof value);
    return *this;
  }
  bool shortCodes_;
  std::string bytes_;
};

TEST(DxfBinaryTokenizer, GivesEveryValueTypeAsTheAsciiFormWritesIt) {
  BinaryFile file;
  file.Text(0, "SECTION").Text(2, "ENTITIES").Text(0, "LINE").Text(5, "1F").Text(8, "ZWEI\nZEILEN")
      .Value<double>(10, 1.5).Value<double>(20, -2.0).Value<double>(40, 1e20)
      .Value<int16_t>(62, -7).Value<int16_t>(280, 300).Value<uint8_t>(290, 1)
      .Value<int32_t>(90, -100000).Value<int64_t>(160, int64_t{1} << 40)
      .Chunk(310, std::string("\x00\xAB\xFF", 3)).Text(1000, "xdata").Chunk(1004, "\x01")
      .Value<int32_t>(1071, 7).Text(0, "ENDSEC").Text(0, "EOF").Append(std::string(16, '\0'));
  // The expected text shows the conversions: codes are padded to three places, a line break inside
  // a string turns into a blank, a whole real keeps its .0, and chunks become upper-case hex, 00
  // AB FF giving 00ABFF. The 16 zero bytes after EOF leave no trace.
  EXPECT_EQ(dxf::BinaryDxfToText(file.bytes()),
            "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n1F\n  8\nZWEI ZEILEN\n"
            " 10\n1.5\n 20\n-2.0\n 40\n1e+20\n 62\n-7\n280\n300\n290\n1\n"
            " 90\n-100000\n160\n1099511627776\n310\n00ABFF\n1000\nxdata\n1004\n01\n1071\n7\n"
            "  0\nENDSEC\n  0\nEOF\n");
}

TEST(DxfBinaryTokenizer, ReadsTheOneByteCodesOfR12WithTheEscapeForLargerOnes) {
  BinaryFile file(true);
  file.Text(0, "SECTION").Text(2, "ENTITIES").Text(0, "POINT").Value<double>(10, 3.0)
      .Text(1001, "APP").Value<int16_t>(1070, 12).Text(0, "ENDSEC").Text(0, "EOF");
  EXPECT_EQ(dxf::BinaryDxfToText(file.bytes()),
            "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n 10\n3.0\n1001\nAPP\n1070\n12\n"
            "  0\nENDSEC\n  0\nEOF\n");
}

TEST(DxfBinaryTokenizer, DamagedFilesAreRefusedWithTheirPlace) {
  struct Case {
    const char* name;
    std::string bytes;
    int line;
    const char* reason;
  };
  // Lines count as in the text form, two per group: SECTION fills 1 and 2, so a bad second code or
  // a value cut short is reported at 3, and a complete but unacceptable value at 4.
  const Case cases[] = {
      {"real cut off", BinaryFile().Text(0, "SECTION").Code(10).Append("\x01\x02").bytes(), 3,
       "Datei endet mitten in einer Gruppe"},
      {"string without its end", BinaryFile().Text(0, "SECTION").Code(1).Append("offen").bytes(), 3,
       "Datei endet mitten in einer Gruppe"},
      {"code of no type", BinaryFile().Text(0, "SECTION").Value<int16_t>(200, 1).bytes(), 3,
       "ungültiger Gruppencode 200"},
      {"code beyond the last", BinaryFile().Text(0, "SECTION").Value<int16_t>(2000, 1).bytes(), 3,
       "ungültiger Gruppencode 2000"},
      {"string beyond the bound", BinaryFile().Text(0, "SECTION").Text(1, std::string(70000, 'x')).bytes(), 4,
       "Wert zu lang"},
      {"real that is no number", BinaryFile().Text(0, "SECTION").Value<double>(10, std::numeric_limits<double>::infinity()).bytes(), 4,
       "ungültige Zahl"},
  };
  for (const Case& c : cases) {
    try {
      dxf::BinaryDxfToText(c.bytes);
      // Reached only when nothing was thrown; the loop goes on, so one failing case does not hide
      // the others.
      ADD_FAILURE() << c.name << ": read";
    } catch (const dxf::DxfError& error) {
      EXPECT_EQ(error.line(), c.line) << c.name;
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
