/*
 * Calls the host's file dialog and takes the chosen path out of the result buffer that it returns.
 */
#include "host/file_nav_dialog.h"

#include "cad/ads.h"

namespace {
// Releases the host's result buffer on every path.
struct ResultBuffer {
  resbuf* chain = nullptr;
  ~ResultBuffer() {
    if (chain) acutRelRb(chain);
  }
};
}  // namespace

int ShowFileNavDialog(bool save, const std::string& title, const std::string& defaultName,
                      const std::string& extension, const std::string& dialogName,
                      std::string& path, bool defaultIsFolder, bool anyExtension) {
  // The values are separate bits, so they can be added: saving with any extension gives 2 + 1 + 4
  // = 7.
  int flags = 2;
  if (save) flags += 1;
  if (anyExtension) flags += 4;
  if (defaultIsFolder) flags += 16;
  ResultBuffer result;
  int status = acedGetFileNavDialog(title.c_str(), defaultName.c_str(), extension.c_str(),
                                    dialogName.c_str(), flags, &result.chain);
  // `resval` is a union, so `rstring` may be read only once `restype` has shown that the buffer
  // holds a string.
  if (status != RTNORM || !result.chain || result.chain->restype != RTSTR ||
      !result.chain->resval.rstring) {
    return 3;
  }
  // The path is copied here because the buffer is released when `result` goes out of scope.
  path = result.chain->resval.rstring;
  return 0;
}
