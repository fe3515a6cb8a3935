#pragma once
// Text helpers shared by the whole platform. Texts inside the program are UTF-8.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Folds letter case the way the system compares names without regard to case:
// ASCII letters and the Latin letters with diacritics (Ä/ä, Ö/ö, Ü/ü, É/é, ...) fold to
// lower case; every other character is kept. Invalid UTF-8 bytes are kept as they are.
std::string FoldCase(std::string_view utf8);

// True when both texts are equal after FoldCase.
bool EqualsNoCase(std::string_view a, std::string_view b);

// True when `pattern` covers the whole of `text`, both after FoldCase: '*' stands for any run
// of characters (none included) and '?' for one character (a UTF-8 sequence, or a byte that is
// no UTF-8); everything else stands for itself.
bool MatchesWildcards(std::string_view pattern, std::string_view text);

// Upper-cases ASCII and Latin letters with diacritics (the counterpart of FoldCase).
std::string UpperCase(std::string_view utf8);

// Removes trailing blanks, tabs, CR and LF.
std::string TrimRight(std::string_view text);

// Converts UTF-8 into Windows-1252 bytes; a character outside the code page becomes
// `replacement`. Invalid UTF-8 bytes also become `replacement`.
std::string ToWindows1252(std::string_view utf8, char replacement = '?');

// Converts Windows-1252 bytes into UTF-8. The five bytes that code page leaves undefined
// map to the C1 control characters of the same value, so nothing is lost.
std::string FromWindows1252(std::string_view bytes);

// Ordinal order of the host's code page: characters compare by their Windows-1252 code, so
// that the characters at 0x80 to 0x9F there (€, Š, Œ, Ž, dashes, quotes) come before the
// Latin-1 letters; characters outside Windows-1252 come after all of them, in code point
// order, and bytes that are no UTF-8 after those. A text sorts before any longer text it
// begins. A strict weak order, equal only for equal texts.
bool LessInWindows1252Order(std::string_view a, std::string_view b);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// How the bytes of a text file were written.
enum class TextFileEncoding { Plain, Utf8WithBom, Utf16Le, Utf16Be };

// The text of a file's bytes, without a byte-order mark: UTF-16 (little or big endian, with a
// byte-order mark or without one, then known by the zero byte beside its first character) is
// converted to UTF-8, a UTF-8 byte-order mark is dropped, other bytes are kept as they are.
// Broken UTF-16 (a lone surrogate, an odd last byte) becomes U+FFFD.
std::string DecodeTextFile(std::string_view bytes, TextFileEncoding* encoding = nullptr);

// The lines of a text, ended by CR LF, LF or CR alone; the terminators are not kept, and an
// end after the last terminator adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The same lines one by one, without keeping them, until `visit` returns false.
void ForEachLine(std::string_view text, const std::function<bool(std::string_view)>& visit);

}  // namespace os
