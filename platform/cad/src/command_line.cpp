// The host's command line: where input comes from and where output goes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cad/hostui.h"
#include "os/text.h"
#include "os/whole_file.h"

namespace cadhost {
namespace {

// Turns one line of text into an event. `journal` lines may be comments.
std::optional<InputEvent> Classify(std::string line, int number, bool journal) {
  // std::getline cuts at the line feed only, so text with CR LF line ends still carries the
  // carriage return here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  InputEvent event;
  event.lineNumber = number;
  if (journal && !line.empty() && line[0] == '#') return std::nullopt;
  // An escape character anywhere makes the whole line an Escape and drops its other text. "@esc"
  // has to be tested before the '@' branch, which would turn it into an Action with the text
  // "esc".
  if (line == "@esc" || line.find('\x1b') != std::string::npos) {
    event.kind = InputEvent::Escape;
    return event;
  }
  if (!line.empty() && line[0] == '@') {
    event.kind = InputEvent::Action;
    event.text = line.substr(1);
    return event;
  }
  event.kind = InputEvent::Line;
  event.text = std::move(line);
  return event;
}

class StreamInput : public InputSource {
 public:
  // Keeps a reference to the stream, which must outlive this source.
  StreamInput(std::istream& stream, bool journal) : stream_(stream), journal_(journal) {}
  InputEvent Next() override {
    std::string line;
    while (std::getline(stream_, line)) {
      ++number_;
      if (auto event = Classify(line, number_, journal_)) return *event;
    }
    // At the end of input a default event carries the number of the last line read, skipped
    // comments included.
    InputEvent end;
    end.lineNumber = number_;
    return end;
  }
  bool IsJournal() const override { return journal_; }

 private:
  std::istream& stream_;
  bool journal_;
  int number_ = 0;
};

class LinesInput : public InputSource {
 public:
  explicit LinesInput(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  InputEvent Next() override {
    while (index_ < lines_.size()) {
      // The index moves on before the line is classified, so numbers start at 1: the first pass
      // gives number 1 and reads lines_[0].
      const int number = static_cast<int>(++index_);
      if (auto event = Classify(lines_[index_ - 1], number, true)) return *event;
    }
    InputEvent end;
    end.lineNumber = static_cast<int>(index_);
    return end;
  }
  bool IsJournal() const override { return true; }

 private:
  std::vector<std::string> lines_;
  size_t index_ = 0;
};

}  // namespace

// Returns null and fills `error` on failure; on success `error` is left as it was.
std::unique_ptr<InputSource> OpenJournal(const std::string& path, std::string& error) {
  // Journals may come through a pipe (a script handing its lines over), so streams are read
  // too, up to the bound.
  std::string bytes;
  switch (os::ReadWholeFile(path, kMaxJournalSize, os::FileKinds::RegularOrStream, bytes)) {
    case os::WholeFileRefusal::None:
      return JournalFromBytes(bytes);
    case os::WholeFileRefusal::Folder:
      error = "Journal " + path + " ist ein Ordner";
      return nullptr;
    case os::WholeFileRefusal::TooLarge:
      // Shifting by 20 bits converts bytes to whole MiB, rounding down.
      error = "Journal " + path + " ist größer als " + std::to_string(kMaxJournalSize >> 20) + " MiB";
      return nullptr;
    case os::WholeFileRefusal::Unreadable:
      error = "Journal " + path + " kann nicht gelesen werden";
      return nullptr;
    case os::WholeFileRefusal::Missing:
    case os::WholeFileRefusal::CannotOpen:
    case os::WholeFileRefusal::NotRegular:
      break;
  }
  error = "Journal " + path + " kann nicht geöffnet werden";
  return nullptr;
}

std::unique_ptr<InputSource> JournalFromBytes(std::string_view bytes) {
  // Editors save journals as UTF-8 with or without a byte-order mark, or as UTF-16.
  return std::make_unique<LinesInput>(os::SplitLines(os::DecodeTextFile(bytes)));
}

std::unique_ptr<InputSource> StandardInput() {
  // Not a journal, so a line starting with '#' arrives as ordinary text, while '@' lines still
  // become actions.
  return std::make_unique<StreamInput>(std::cin, false);
}

// The lines follow journal rules: '#' lines are skipped and IsJournal() is true.
std::unique_ptr<InputSource> ScriptedInput(std::vector<std::string> lines) {
  return std::make_unique<LinesInput>(std::move(lines));
}

CommandLine& CommandLine::Instance() {
  static CommandLine commandLine;
  return commandLine;
}

void CommandLine::SetInput(std::unique_ptr<InputSource> input) {
  input_ = std::move(input);
  failed_ = false;
  // Output printed before the new input was set must not satisfy its first expectation.
  expectMark_ = transcript_.size();
}

bool CommandLine::IsJournal() const { return input_ && input_->IsJournal(); }

// Hands out the next event, but consumes expect-line checks itself, so callers don't see them.
// After a failed check it returns default events without reading the input further, until SetInput
// clears the failure.
InputEvent CommandLine::Next() {
  for (;;) {
    if (failed_ || !input_) return InputEvent{};
    InputEvent event = input_->Next();
    if (event.kind != InputEvent::Action || event.text.rfind("expect-line", 0) != 0) {
      return event;
    }
    // "@expect-line TEXT": the command line must have printed TEXT since the last check.
    std::string wanted = event.text.substr(std::string("expect-line").size());
    // Removes just the separating space; further leading spaces are part of the wanted text. An
    // empty text is found at once, so such a check passes and merely moves the mark.
    if (!wanted.empty() && wanted[0] == ' ') wanted.erase(0, 1);
    const size_t found = transcript_.find(wanted, expectMark_);
    if (found == std::string::npos) {
      Fail(event, "Befehlszeile zeigt \"" + wanted + "\" nicht");
      return InputEvent{};
    }
    // The mark goes to the end of the transcript, not just past the match. If "A" and "B" were
    // printed together, checking "B" and then "A" fails, because the second check sees only later
    // output.
    expectMark_ = transcript_.size();
  }
}

void CommandLine::Print(std::string_view text) {
  // The transcript is kept whatever the sink and stdout settings are, since expectations search
  // it.
  transcript_.append(text);
  if (sink_) sink_(text);
  if (toStdout_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void CommandLine::SetOutputSink(std::function<void(std::string_view)> sink, bool alsoStdout) {
  sink_ = std::move(sink);
  toStdout_ = alsoStdout;
}

void CommandLine::ClearTranscript() {
  transcript_.clear();
  // A mark left beyond the end of the emptied transcript would make the next search fail.
  expectMark_ = 0;
}

void CommandLine::Fail(const InputEvent& at, const std::string& reason) {
  // Only the first failure is reported, until SetInput resets the flag.
  if (failed_) return;
  failed_ = true;
  std::fprintf(stderr, "journal:%d: %s\n", at.lineNumber, reason.c_str());
  std::fflush(stderr);
}

UiHooks& uiHooks() {
  static UiHooks hooks;
  return hooks;
}

namespace {
std::vector<HelpRequest>& HelpLog() {
  static std::vector<HelpRequest> log;
  return log;
}
}  // namespace

const std::vector<HelpRequest>& RecordedHelpRequests() { return HelpLog(); }
void ClearRecordedHelpRequests() { HelpLog().clear(); }

void RecordHelpRequest(const char* file, const char* topic, int command) {
  // Null names are recorded as empty text.
  HelpLog().push_back({file ? file : "", topic ? topic : "", command});
}

}  // namespace cadhost
