#pragma once
// Reading a whole file of outside input with a bound on its size, the one way every reader
// of the host takes in a text file (menus, journals, the registry).
//
// Promises:
// - A regular file larger than `maxSize` is refused before a byte of it is read; from a
//   stream (a pipe, a terminal), which tells no size, at most `maxSize` bytes are taken and
//   one more refuses it.
// - With FileKinds::RegularOnly anything but a regular file is refused, and opening does
//   not wait, so that a named pipe without a writer cannot hang the reader.

#include <cstddef>
#include <string>

namespace os {

enum class FileKinds { RegularOnly, RegularOrStream };

// Why a file was not read.
enum class WholeFileRefusal { None, Missing, CannotOpen, Folder, NotRegular, TooLarge, Unreadable };

// Reads all of `path` into `bytes`; None when it was read. `error` (if given) receives the
// errno of Missing, CannotOpen and Unreadable.
WholeFileRefusal ReadWholeFile(const std::string& path, size_t maxSize, FileKinds kinds,
                               std::string& bytes, int* error = nullptr);

}  // namespace os
