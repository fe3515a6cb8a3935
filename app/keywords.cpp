/*
 * Builds the texts of a keyword prompt from a list of keywords, asks the host for one of them, and
 * maps the answer back to its position in the list. The host pairs each local name with the global
 * name at the same place after the underscore, so both halves come from one pass over the same
 * enabled keywords.
 */
#include "app/keywords.h"

#include <cstdio>

#include "cad/ads.h"

void CKeywordList::Add(const std::string& localName, const std::string& globalName, bool shown,
                       bool enabled) {
  auto keyword = std::make_unique<CKeyword>();
  keyword->localName = localName;
  keyword->globalName = globalName;
  keyword->label = localName;
  keyword->shown = shown;
  keyword->enabled = enabled;
  keywords_.push_back(std::move(keyword));
}

std::string CKeywordList::OptionText() const {
  std::string labels;
  for (const auto& keyword : keywords_) {
    if (!keyword->shown || !keyword->enabled) continue;
    if (!labels.empty()) labels += "/";
    labels += keyword->label;
  }
  return labels.empty() ? std::string() : "[" + labels + "]";
}

std::string CKeywordList::KeywordListText() const {
  std::string locals;
  std::string globals;
  for (const auto& keyword : keywords_) {
    if (!keyword->enabled) continue;
    if (!locals.empty()) locals += " ";
    if (!globals.empty()) globals += " ";
    locals += keyword->localName;
    globals += keyword->globalName;
  }
  // Export/REX and Konfiguration/REXKONFIG give "Export Konfiguration _ REX REXKONFIG".
  return locals + " _ " + globals;
}

int CKeywordList::FindGlobal(const std::string& text) const {
  for (size_t i = 0; i < keywords_.size(); ++i) {
    if (keywords_[i]->globalName == text) return static_cast<int>(i);
  }
  return -1;
}

int CKeywordPrompt::Ask() {
  const std::string prompt = "\n" + Message() + ": ";
  // Holds for the next input call only, so no other prompt may come between this line and
  // acedGetKword.
  acedInitGet(allowEmpty ? 0 : RSG_NONULL, KeywordList().c_str());
  char answer[512] = {};
  const int result = acedGetKword(prompt.c_str(), answer, sizeof answer);
  if (result == RTNORM) {
    answer_ = answer;
    return 3;
  }
  if (result == RTNONE) {
    answer_.clear();
    return 1;
  }
  return 0;
}
