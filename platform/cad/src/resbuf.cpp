// Result buffers and the texts they carry: plain C allocations, since callers free them
// with the matching acut calls.
#include <cstdlib>
#include <cstring>

#include "cad/ads.h"

namespace {

// Buffer types whose value is a text: RTSTR and the DXF text groups of filters.
bool HoldsText(int type) {
  return type == RTSTR || (type >= 0 && type <= 9) || (type >= 100 && type <= 102) ||
         type == 105 || (type >= 300 && type <= 369) || (type >= 410 && type <= 419) ||
         (type >= 430 && type <= 439) || (type >= 470 && type <= 479) ||
         (type >= 999 && type <= 1003) || type == -4 || type == -3;
}

}  // namespace

extern "C" {

resbuf* acutNewRb(int type) {
  auto* buffer = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
  if (buffer != nullptr) buffer->restype = static_cast<int16_t>(type);
  return buffer;
}

int acutRelRb(resbuf* chain) {
  while (chain != nullptr) {
    resbuf* next = chain->rbnext;
    if (HoldsText(chain->restype)) std::free(chain->resval.rstring);
    std::free(chain);
    chain = next;
  }
  return RTNORM;
}

char* acutNewString(const char* text) {
  const char* source = text ? text : "";
  const size_t length = std::strlen(source);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, source, length + 1);
  return copy;
}

void acutDelString(char*& text) {
  std::free(text);
  text = nullptr;
}

resbuf* acutBuildList(int type, ...) {
  va_list args;
  va_start(args, type);
  resbuf* head = nullptr;
  resbuf* tail = nullptr;
  for (int current = type; current != 0; current = va_arg(args, int)) {
    // Group 0 is written RTDXF0 here, since 0 ends the list.
    if (current == RTDXF0) current = 0;
    resbuf* buffer = acutNewRb(current);
    if (buffer == nullptr) break;
    if (HoldsText(current)) {
      buffer->resval.rstring = acutNewString(va_arg(args, const char*));
    } else if (current == RTREAL || (current >= 40 && current <= 59)) {
      buffer->resval.rreal = va_arg(args, double);
    } else if (current == RTLONG || (current >= 90 && current <= 99)) {
      buffer->resval.rlong = va_arg(args, int32_t);
    } else {
      buffer->resval.rint = static_cast<int16_t>(va_arg(args, int));
    }
    if (tail) tail->rbnext = buffer; else head = buffer;
    tail = buffer;
  }
  va_end(args);
  return head;
}

}  // extern "C"
