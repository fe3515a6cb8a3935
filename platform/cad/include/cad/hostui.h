#pragma once
// The host's command line and what the dialog framework plugs into the host.
//
// Input reaches the host as a stream of events, from standard input or from a journal:
// lines typed on the command line, Escape, and '@' actions meant for windows. Whoever waits
// for input (the command loop, a prompt, a selection, a modal dialog of the framework) pulls
// the next event with CommandLine::Next(). Output goes to standard output and is kept, so
// that "@expect-line" can check it.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/rx.h"

namespace cadhost {

struct InputEvent {
  enum Kind {
    Line,    // typed text, then Enter (empty: Enter alone)
    Escape,  // @esc, or the escape character on standard input
    Action,  // any other '@' line: `text` holds it without the '@' ("click 1001")
    End,     // no more input
  };
  Kind kind = End;
  std::string text;
  int lineNumber = 0;  // line of the journal (or of standard input)
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual InputEvent Next() = 0;
  virtual bool IsJournal() const = 0;
};

// Reads a journal file (UTF-8 with or without a byte-order mark, or UTF-16; any line ends);
// comments are skipped, '@esc' becomes Escape. nullptr with `error` for a folder, a file
// that cannot be read, or one larger than kMaxJournalSize (a pipe is read up to that).
inline constexpr size_t kMaxJournalSize = size_t{64} << 20;
CAD_API std::unique_ptr<InputSource> OpenJournal(const std::string& path, std::string& error);
// The same for a journal's bytes already in memory.
CAD_API std::unique_ptr<InputSource> JournalFromBytes(std::string_view bytes);
// Reads standard input the same way (a line "@esc" or one holding the escape character is
// Escape); the prompt has been printed before each read.
CAD_API std::unique_ptr<InputSource> StandardInput();
// Plays the given lines (tests).
CAD_API std::unique_ptr<InputSource> ScriptedInput(std::vector<std::string> lines);

class CAD_API CommandLine {
 public:
  static CommandLine& Instance();

  void SetInput(std::unique_ptr<InputSource> input);
  // The next event for whoever waits. "@expect-line TEXT" is checked here and never
  // returned; after a failure only End comes.
  InputEvent Next();
  bool IsJournal() const;

  // The prompt that the input is waiting to answer, as printed ("Befehl: ", or a command's
  // "\nSchriftfeld wählen\n"); set by whoever waits, for windows that show it.
  void SetPrompt(std::string prompt) { prompt_ = std::move(prompt); }
  const std::string& Prompt() const { return prompt_; }

  // Prints on the command line (standard output unless redirected) and keeps the text.
  void Print(std::string_view text);
  // Sends output elsewhere as well (tests, the main window's command line).
  void SetOutputSink(std::function<void(std::string_view)> sink, bool alsoStdout);
  // Everything printed since the start (or the last ClearTranscript).
  const std::string& Transcript() const { return transcript_; }
  void ClearTranscript();

  // Stops the replay: prints "journal:LINE: reason" on standard error; Next() gives End
  // from then on and Failed() is true.
  void Fail(const InputEvent& at, const std::string& reason);
  bool Failed() const { return failed_; }
  void ResetFailure() { failed_ = false; }

 private:
  std::unique_ptr<InputSource> input_;
  std::function<void(std::string_view)> sink_;
  bool toStdout_ = true;
  std::string transcript_;
  std::string prompt_;
  size_t expectMark_ = 0;  // transcript position of the last @expect-line
  bool failed_ = false;
};

// What the dialog framework installs into the host when it starts. Each hook may be empty;
// the host then does without (no window, file names typed at a prompt, help recorded).
struct UiHooks {
  // Applies an '@' action (without '@') to the active window; false with `reason` when it
  // cannot apply (no window, no such control, ...).
  std::function<bool(const std::string& action, std::string& reason)> applyAction;
  // The file navigation dialog; returns RTNORM with `path`, or RTCAN.
  std::function<int(const char* title, const char* defaultName, const char* ext,
                    const char* dialogName, int flags, std::string& path)>
      fileNavDialog;
  // Opens a help topic; returns RTNORM or RTERROR.
  std::function<int(const char* file, const char* topic, int command)> help;
  // The drawing view window, the parent of all dialogs (a QWidget*), or nullptr.
  std::function<void*()> drawingView;
  // Shows the picked object in the drawing view (selection prompts); may be empty.
  std::function<void(uint64_t handle)> highlight;
  // A selection prompt starts (true) or ends (false): meanwhile the drawing view picks
  // and shows the picked objects; may be empty.
  std::function<void(bool active)> selecting;
  // A command starts and ends; the commands it runs itself (acedCommand) belong to it.
  std::function<void()> commandStarts;
  std::function<void()> commandEnds;
};

CAD_API UiHooks& uiHooks();

// Help requests made while no viewer is installed: file and topic, in order.
struct HelpRequest {
  std::string file;
  std::string topic;
  int command = 0;
};
CAD_API const std::vector<HelpRequest>& RecordedHelpRequests();
CAD_API void ClearRecordedHelpRequests();

}  // namespace cadhost
