#pragma once
// Keywords of a command-line prompt and the keyword prompt.

#include <memory>
#include <string>
#include <vector>

class CKeyword {
 public:
  virtual ~CKeyword() = default;

  std::string localName;   // the word the user sees and types
  std::string globalName;  // the language-independent word the host returns
  std::string label;       // shown in the prompt's option list
  bool shown = true;
  bool enabled = true;
};

class CKeywordList {
 public:
  virtual ~CKeywordList() = default;

  // Appends a keyword whose label is its local name.
  void Add(const std::string& localName, const std::string& globalName, bool shown,
           bool enabled);
  // "[A/B]" of the labels of the shown and enabled keywords; empty when none qualifies.
  std::string OptionText() const;
  // "A B _ X Y": local names of the enabled keywords, then their global names.
  std::string KeywordListText() const;
  // Index of the first keyword whose global name equals `text` exactly, or -1.
  int FindGlobal(const std::string& text) const;
  size_t Count() const { return keywords_.size(); }
  const CKeyword& At(size_t index) const { return *keywords_[index]; }

 private:
  std::vector<std::unique_ptr<CKeyword>> keywords_;
};

class CPrompt {
 public:
  CPrompt() = default;
  CPrompt(std::string message, std::string keywordList)
      : keywordList_(std::move(keywordList)), message_(std::move(message)) {}

  virtual const std::string& KeywordList() const { return keywordList_; }
  virtual void SetKeywordList(const std::string& text) { keywordList_ = text; }
  virtual const std::string& Message() const { return message_; }
  virtual void SetMessage(const std::string& text) { message_ = text; }
  virtual const std::string& Answer() const { return answer_; }
  // Exact byte comparison with the answer.
  virtual bool AnswerEquals(const std::string& text) const { return answer_ == text; }
  // 3: an answer; 1: no input; 0: cancelled or failed.
  virtual int Ask() = 0;
  virtual ~CPrompt() = default;

 protected:
  std::string keywordList_;
  std::string message_;
  std::string answer_;
};

class CKeywordPrompt : public CPrompt {
 public:
  using CPrompt::CPrompt;
  // Shows "\nMESSAGE: " and asks for one of the keywords; the answer is its global name.
  int Ask() override;

  bool allowEmpty = false;
};
