/*
 * Builds the JSON text of a run's results in memory and hands it to a replacing file in one piece.
 * ReportJson formats one object per result and sends its texts through JsonText, which asks
 * Utf8Length for the size of the next character before it copies or escapes it. Nothing is kept
 * between calls.
 */
#include "batch_report.h"

#include <string.h>

#include <cstdio>

#include "os/replacing_file.h"

namespace batch {

namespace {

// The length of the UTF-8 sequence that starts `text` at `at`, 0 when it is not one.
size_t Utf8Length(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t code = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms. Each further byte
  // adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; after this check the loop can index
  // without another.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and numbers beyond Unicode are not UTF-8.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

std::string JsonText(const std::string& text) {
  std::string json = "\"";
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8Length(text, at);
    if (length == 0) {
      json += "\\ufffd";
      // Only one byte is skipped, so that the next is tried as a start again: E2 82 41 gives two
      // replacements, then A.
      ++at;
      continue;
    }
    if (length > 1) {
      json.append(text, at, length);
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json += static_cast<char>(c);
    }
    at += length;
  }
  return json + "\"";
}

}  // namespace

std::string ReportJson(const std::vector<DrawingResult>& results) {
  std::string json = "[";
  for (size_t i = 0; i < results.size(); ++i) {
    const DrawingResult& r = results[i];
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
    json += i == 0 ? "\n" : ",\n";
    json += "  {\"drawing\": " + JsonText(r.drawing) + ", \"target\": " + JsonText(r.target) +
            ", \"lines\": " + std::to_string(r.lines) + ", \"status\": " + JsonText(r.status) +
            ", \"message\": " + JsonText(r.message) + ", \"seconds\": " + seconds + "}";
  }
  // Without results the text is "[]" and a line end.
  return json + (results.empty() ? "]\n" : "\n]\n");
}

bool WriteReport(const std::string& path, const std::vector<DrawingResult>& results,
                 std::string& error) {
  os::ReplacingFile file(path, os::ReplacingFile::Mode::New);
  // Commit is reached only after a successful write; the message covers a failure of either.
  if (file.Write(ReportJson(results)) && file.Commit()) return true;
  error = "Bericht " + path + " kann nicht geschrieben werden: " + strerror(file.error());
  return false;
}

}  // namespace batch
