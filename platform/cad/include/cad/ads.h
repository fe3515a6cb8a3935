#pragma once
// The host's C interface: result codes, result buffers, command-line prompts and output,
// command calls, selection sets, file navigation and help.

#include <cstdarg>
#include <cstdint>

#include "cad/rx.h"

// Result codes.
constexpr int RTNORM = 5100;   // normal
constexpr int RTNONE = 5000;   // no input (Enter alone)
constexpr int RTERROR = -5001;
constexpr int RTCAN = -5002;   // cancelled (Escape)
constexpr int RTREJ = -5003;   // request rejected
constexpr int RTFAIL = -5004;
constexpr int RTKWORD = -5005;

// Result buffer types.
constexpr int RTREAL = 5001;
constexpr int RTPOINT = 5002;
constexpr int RTSHORT = 5003;
constexpr int RTSTR = 5005;
constexpr int RTENAME = 5006;
constexpr int RTPICKS = 5007;
constexpr int RTLONG = 5010;
constexpr int RTDXF0 = 5020;

// Flags of acedInitGet.
constexpr int RSG_NONULL = 1;

// Entity and selection set names: two machine words.
using ads_name = int64_t[2];

union ads_u_val {
  double rreal;
  double rpoint[3];
  int16_t rint;
  int32_t rlong;
  char* rstring;
  int64_t rlname[2];
};

struct resbuf {
  resbuf* rbnext;
  int16_t restype;  // a result type above, or a DXF group code in filters
  ads_u_val resval;
};

extern "C" {

// Output on the host's command line, printf-style. Returns the number of bytes printed.
CAD_API int acutPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Result buffers. acutNewRb makes one zeroed buffer of `type`; acutRelRb frees a chain and
// the texts of its string buffers. Texts in buffers are allocated with acutNewString.
CAD_API resbuf* acutNewRb(int type);
CAD_API int acutRelRb(resbuf* chain);
CAD_API char* acutNewString(const char* text);
CAD_API void acutDelString(char*& text);
// A chain from type/value pairs ended by 0; RTDXF0 stands for the group code 0.
CAD_API resbuf* acutBuildList(int type, ...);

// Prompts. acedInitGet sets flags and keywords for the next acedGet... call only.
// Keywords: local names separated by blanks, then " _ " and the global names in the same
// order. acedGetKword stores the global keyword of the answer (at most `size` bytes with
// the terminating zero) and returns RTNORM, RTNONE for an allowed empty answer, RTCAN.
CAD_API int acedInitGet(int flags, const char* keywords);
CAD_API int acedGetKword(const char* prompt, char* result, int size);
// Reads a text answer; `crOnly` lets it contain blanks.
CAD_API int acedGetString(int crOnly, const char* prompt, char* result, int size);

// Runs a host command with tagged arguments: RTSTR followed by a text, ..., ended by 0.
CAD_API int acedCommand(int type, ...);

// The file path of the module whose code is running (0-terminated, static text).
CAD_API const char* acedGetAppName();

// Selection. Modes: "_" prefix for English mode names, "+L" (ignored), "+.", ":S" single
// selection, ":$" with `pt1` pointing to two prompt texts (select, remove). An absent or
// invalid mode or filter is rejected (RTREJ); Escape gives RTCAN, an empty selection RTERROR.
CAD_API int acedSSGet(const char* mode, const void* pt1, const void* pt2, const resbuf* filter,
                      ads_name set);
CAD_API int acedSSLength(const ads_name set, int32_t* length);
CAD_API int acedSSName(const ads_name set, int32_t index, ads_name entity);
// Adds `entity` to `set` into `result`; with both null, makes a new empty set in `result`.
CAD_API int acedSSAdd(const ads_name entity, const ads_name set, ads_name result);
CAD_API int acedSSFree(const ads_name set);

// File navigation dialog. Flags: 1 save, 2 dialog name given, 4 any extension, 16 the
// default names a folder. On RTNORM `*result` is a string buffer the caller releases.
CAD_API int acedGetFileNavDialog(const char* title, const char* defaultName, const char* ext,
                                 const char* dialogName, int flags, resbuf** result);

// Opens `topic` of the help file; records the request when no viewer is present.
CAD_API int acedHelp(const char* file, const char* topic, int command);

}  // extern "C"
