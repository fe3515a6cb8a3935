// Command-line output, prompts and command calls.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cad/ads.h"
#include "cad/editor.h"
#include "os/text.h"

namespace cadhost {
void RecordHelpRequest(const char* file, const char* topic, int command);  // command_line.cpp
}

namespace {

using cadhost::InputEvent;

struct InitGet {
  int flags = 0;
  std::string keywords;
};

// There is one pending setting for the whole process; a second acedInitGet before a prompt
// replaces the first.
InitGet& PendingInitGet() {
  static InitGet pending;
  return pending;
}

// Takes the settings of the last acedInitGet; they hold for one prompt only.
InitGet TakeInitGet() {
  InitGet taken = PendingInitGet();
  PendingInitGet() = InitGet{};
  return taken;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

struct KeywordList {
  std::vector<std::string> local;
  std::vector<std::string> global;  // same length as local
};

// "A B _ X Y": local A, B with global X, Y. Without " _ " the local names are global too.
KeywordList ParseKeywords(const std::string& text) {
  KeywordList list;
  const std::vector<std::string> words = SplitWords(text);
  // The end position stands for "no underscore found", which makes every word a local name.
  size_t underscore = words.size();
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "_") {
      underscore = i;
      break;
    }
  }
  list.local.assign(words.begin(), words.begin() + static_cast<long>(underscore));
  if (underscore < words.size()) {
    list.global.assign(words.begin() + static_cast<long>(underscore) + 1, words.end());
  }
  // Brings the global names to the length of the local ones: missing ones become empty and are
  // filled from the local name below, surplus ones are dropped. "A B C _ X" gives the globals X,
  // B, C.
  list.global.resize(list.local.size());
  for (size_t i = 0; i < list.local.size(); ++i) {
    if (list.global[i].empty()) list.global[i] = list.local[i];
  }
  return list;
}

// The global keyword of an answer: "_GLOBAL", a local name, or an unambiguous beginning of
// one; letter case is ignored. Empty when the answer matches nothing or several keywords.
std::string MatchKeyword(const KeywordList& list, const std::string& answer) {
  // After an underscore the global name must be given in full, since abbreviations work only for
  // local names. A lone "_" is treated as an ordinary answer.
  if (answer.size() > 1 && answer[0] == '_') {
    for (const std::string& global : list.global) {
      if (os::EqualsNoCase(global, answer.substr(1))) return global;
    }
    return "";
  }
  // Exact matches are tried before beginnings, so with the keywords "L" and "Line" the answer "l"
  // picks L and is not ambiguous.
  const std::string folded = os::FoldCase(answer);
  for (size_t i = 0; i < list.local.size(); ++i) {
    if (os::FoldCase(list.local[i]) == folded) return list.global[i];
  }
  // With "Line Layer" the answer "la" finds Layer, while "l" fits both and gives an empty text. An
  // empty answer would fit every keyword, so callers handle it beforehand.
  std::string found;
  for (size_t i = 0; i < list.local.size(); ++i) {
    if (os::FoldCase(list.local[i]).rfind(folded, 0) != 0) continue;
    if (!found.empty()) return "";  // ambiguous
    found = list.global[i];
  }
  return found;
}

// Cuts the text to the buffer and always terminates it: "ABCDE" into size 4 becomes "ABC". A null
// buffer or a size of zero or less is left alone.
void CopyOut(const std::string& text, char* result, int size) {
  if (result == nullptr || size <= 0) return;
  const size_t room = static_cast<size_t>(size) - 1;
  const size_t length = text.size() < room ? text.size() : room;
  std::memcpy(result, text.data(), length);
  result[length] = '\0';
}

std::string TrimBlanks(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

extern "C" {

int acutPrintf(const char* format, ...) {
  if (format == nullptr) return 0;
  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring the length uses up an argument list, so the first pass works on a copy and the
  // second on the original.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    va_end(args);
    return 0;
  }
  std::string text(static_cast<size_t>(needed), '\0');
  // The size counts the terminator too, which lands on the string's own closing null. A text of 5
  // characters is written with a limit of 6.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  cadhost::CommandLine::Instance().Print(text);
  return needed;
}

// Only stores the settings; the next prompt that takes them uses them up. Null keywords mean an
// empty list.
int acedInitGet(int flags, const char* keywords) {
  PendingInitGet().flags = flags;
  PendingInitGet().keywords = keywords ? keywords : "";
  return RTNORM;
}

int acedGetKword(const char* prompt, char* result, int size) {
  // Taken once before the loop, so repeated questions keep the same keywords while the prompt
  // after this one starts without any.
  const InitGet settings = TakeInitGet();
  const KeywordList keywords = ParseKeywords(settings.keywords);
  for (;;) {
    const InputEvent event = cadhost::NextAnswer(prompt);
    if (event.kind == InputEvent::Escape || event.kind == InputEvent::End) return RTCAN;
    if (event.kind == InputEvent::Action) return cadhost::RefuseAction(event, "einer Option");
    const std::string answer = TrimBlanks(event.text);
    if (answer.empty()) {
      // With RSG_NONULL an empty answer repeats the question; without it the caller gets an empty
      // text and RTNONE.
      if (settings.flags & RSG_NONULL) continue;  // asked again
      CopyOut("", result, size);
      return RTNONE;
    }
    // With no keywords set, any non-empty text is accepted as typed.
    if (keywords.local.empty()) {
      CopyOut(answer, result, size);
      return RTNORM;
    }
    const std::string global = MatchKeyword(keywords, answer);
    if (!global.empty()) {
      CopyOut(global, result, size);
      return RTNORM;
    }
    acutPrintf("\nUngültige Option.");
  }
}

int acedGetString(int crOnly, const char* prompt, char* result, int size) {
  // The settings are not used here, but they must be dropped or they would carry over to a later
  // keyword prompt.
  TakeInitGet();
  const InputEvent event = cadhost::NextAnswer(prompt);
  if (event.kind == InputEvent::Escape || event.kind == InputEvent::End) return RTCAN;
  if (event.kind == InputEvent::Action) return cadhost::RefuseAction(event, "einer Texteingabe");
  std::string answer = event.text;
  if (!crOnly) {
    answer = TrimBlanks(answer);
    // Without crOnly a blank ends the input, so "  ab cd" gives "ab". When no blank is found, the
    // whole text is kept.
    answer = answer.substr(0, answer.find_first_of(" \t"));
  }
  // A text that does not fit with its terminator is refused, not cut: a size of 4 takes at most 3
  // characters.
  if (result != nullptr && size > 0 && answer.size() >= static_cast<size_t>(size)) {
    acutPrintf("\nDie Eingabe ist zu lang.");
    return RTERROR;
  }
  CopyOut(answer, result, size);
  return RTNORM;
}

// Reads pairs of type and value until a type of 0. The first text is the command name and the rest
// are its input; nothing runs unless the whole list was valid.
int acedCommand(int type, ...) {
  va_list args;
  va_start(args, type);
  std::vector<std::string> strings;
  bool valid = true;
  for (int current = type; current != 0; current = va_arg(args, int)) {
    if (current != RTSTR) {
      // Reading has to stop here, because the size of the value that follows an unexpected type is
      // not known.
      valid = false;  // this host's commands take texts only
      break;
    }
    const char* text = va_arg(args, const char*);
    strings.emplace_back(text ? text : "");
  }
  va_end(args);
  if (!valid || strings.empty()) return RTREJ;
  const std::string name = strings.front();
  strings.erase(strings.begin());
  return cadhost::RunCommand(name, std::move(strings)) ? RTNORM : RTERROR;
}

int acedGetFileNavDialog(const char* title, const char* defaultName, const char* ext,
                         const char* dialogName, int flags, resbuf** result) {
  if (result == nullptr) return RTREJ;
  *result = nullptr;
  std::string path;
  int status = RTCAN;
  if (cadhost::uiHooks().fileNavDialog) {
    status = cadhost::uiHooks().fileNavDialog(title ? title : "", defaultName ? defaultName : "",
                                              ext ? ext : "", dialogName ? dialogName : "",
                                              flags, path);
  } else {
    // Without a window system the file name is asked on the command line.
    char typed[4096] = {};
    const std::string prompt = std::string("\n") + (title ? title : "Datei") + ": ";
    // Asked with crOnly set, so that blanks inside a path are kept.
    status = acedGetString(1, prompt.c_str(), typed, sizeof typed);
    if (status == RTNORM) path = typed;
    // Pressing Enter without a name counts as cancelling, like closing a dialog.
    if (status == RTNORM && path.empty()) status = RTCAN;
  }
  if (status != RTNORM) return status;
  resbuf* buffer = acutNewRb(RTSTR);
  if (buffer == nullptr) return RTERROR;
  // The buffer and its text now belong to the caller; acutRelRb frees both, because RTSTR is one
  // of its text types.
  buffer->resval.rstring = acutNewString(path.c_str());
  *result = buffer;
  return RTNORM;
}

// An installed help hook decides the result; without one the request is only recorded and reported
// as done.
int acedHelp(const char* file, const char* topic, int command) {
  if (cadhost::uiHooks().help) return cadhost::uiHooks().help(file, topic, command);
  cadhost::RecordHelpRequest(file, topic, command);
  return RTNORM;
}

}  // extern "C"
