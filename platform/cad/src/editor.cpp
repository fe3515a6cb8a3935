/*
 * Runs the commands of the command line and feeds them their answers. RunCommandLoop takes events
 * one by one; a typed line goes through ExecuteCommandLine to RunCommand, which queues the rest of
 * the line as an answer and runs the command. The command asks through NextAnswer, which empties
 * that queue before it reads the command line. Commands may run others, so RunCommand saves and
 * restores the queue, and a depth count tells the outermost command from the nested ones.
 */
#include "cad/editor.h"

#include <deque>
#include <exception>

#include "cad/ads.h"
#include "cad/commands.h"
#include "cad/undo.h"

namespace cadhost {
namespace {

struct EditorState {
  std::deque<std::string> arguments;  // answers queued for the running command
  std::string lastCommand;            // the name of the last command of the command line
  int depth = 0;                      // commands running (a command may run others)
  bool quit = false;
};

EditorState& State() {
  static EditorState state;
  return state;
}

// Tells the framework where a command of the command line starts and ends; the commands
// it runs itself are part of it, and so are their changes: one undo step for the whole.
class CommandBracket {
 public:
  explicit CommandBracket(std::string name) : name_(std::move(name)) {
    // Nested brackets just count. The undo step opens before the start hook and closes after the
    // end hook, so changes made by either hook belong to it.
    if (depth_++ != 0) return;
    UndoCommandStarts();
    if (uiHooks().commandStarts) uiHooks().commandStarts();
  }
  ~CommandBracket() {
    if (--depth_ != 0) return;
    if (uiHooks().commandEnds) uiHooks().commandEnds();
    UndoCommandEnds(name_);
  }
  CommandBracket(const CommandBracket&) = delete;
  CommandBracket& operator=(const CommandBracket&) = delete;

 private:
  static inline int depth_ = 0;
  std::string name_;
};

std::string Trim(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

}  // namespace

InputEvent NextAnswer(const char* prompt) {
  EditorState& state = State();
  CommandLine& line = CommandLine::Instance();
  // Queued answers are given without prompt or echo. Once they run out, the same command goes on
  // asking at the command line.
  if (!state.arguments.empty()) {
    InputEvent queued;
    queued.kind = InputEvent::Line;
    queued.text = state.arguments.front();
    state.arguments.pop_front();
    return queued;
  }
  if (prompt != nullptr) line.Print(prompt);
  line.SetPrompt(prompt != nullptr ? prompt : "");
  InputEvent event = line.Next();
  // Journal lines are echoed so that the output shows the answer after its prompt.
  if (event.kind == InputEvent::Line && line.IsJournal()) line.Print(event.text);
  return event;
}

// Marks the command line as failed and returns the cancel code for the caller to pass on.
int RefuseAction(const InputEvent& event, const char* where) {
  CommandLine::Instance().Fail(event, std::string("@") + event.text + " passt nicht zu " + where);
  return RTCAN;
}

// Returns false just for an unknown name, before any state changes. A command that throws still
// counts as run: its error is printed and the result is true.
bool RunCommand(const std::string& name, std::vector<std::string> arguments) {
  const AcEdCommand* command = acedRegCmds()->lookup(name);
  if (command == nullptr) {
    acutPrintf("\nUnbekannter Befehl \"%s\".", name.c_str());
    return false;
  }
  EditorState& state = State();
  std::deque<std::string> outer;
  // The outer command's pending answers are set aside, so a nested command cannot consume them.
  // They return after the run, and answers the nested command left unused are dropped.
  outer.swap(state.arguments);
  state.arguments.assign(arguments.begin(), arguments.end());
  // Nested commands are not remembered, so an empty line repeats what the user started.
  if (state.depth == 0) state.lastCommand = command->localName;
  ++state.depth;
  const CommandBracket bracket(command->localName);
  // No exception may pass this point, or the depth and the outer answers would not be restored.
  try {
    command->run();
  } catch (const std::exception& error) {
    acutPrintf("\nFehler im Befehl %s: %s", name.c_str(), error.what());
  } catch (...) {
    acutPrintf("\nFehler im Befehl %s.", name.c_str());
  }
  --state.depth;
  state.arguments.swap(outer);
  return true;
}

namespace {
// The first word of a typed line.
std::string CommandName(const std::string& typed) {
  const std::string text = Trim(typed);
  return text.substr(0, text.find_first_of(" \t"));
}
}  // namespace

bool ExecuteCommandLine(const std::string& typed) {
  const std::string text = Trim(typed);
  // An empty line counts as success, so a blank journal line does not stop the replay.
  if (text.empty()) return true;
  const size_t blank = text.find_first_of(" \t");
  const std::string name = text.substr(0, blank);
  std::vector<std::string> arguments;
  // The rest stays one answer, inner blanks included: "ZOOM  a b" runs ZOOM with the single answer
  // "a b".
  if (blank != std::string::npos) arguments.push_back(Trim(text.substr(blank)));
  return RunCommand(name, std::move(arguments));
}

bool RunCommandLoop() {
  CommandLine& line = CommandLine::Instance();
  State().quit = false;
  // The flag is read between events, so a command that requests the end still finishes first.
  while (!State().quit) {
    line.Print("\nBefehl: ");
    line.SetPrompt("Befehl: ");
    InputEvent event = line.Next();
    switch (event.kind) {
      case InputEvent::End:
        line.Print("\n");
        return !line.Failed();
      case InputEvent::Escape:
        break;
      case InputEvent::Line:
        if (line.IsJournal()) line.Print(event.text);
        // Enter alone repeats the last command, without its former arguments. A journal is
        // excluded, as its blank lines must not run anything.
        if (Trim(event.text).empty() && !line.IsJournal() && !State().lastCommand.empty()) {
          line.Print(State().lastCommand);
          RunCommand(State().lastCommand, {});
          break;
        }
        // A journal line naming no command did not apply: the replay stops there.
        if (!ExecuteCommandLine(event.text) && line.IsJournal()) {
          line.Fail(event, "Unbekannter Befehl \"" + CommandName(event.text) + "\"");
        }
        break;
      case InputEvent::Action: {
        // Stands when no hook is set, or when the hook refuses without giving its own reason.
        std::string reason = "kein Fenster offen";
        if (!uiHooks().applyAction || !uiHooks().applyAction(event.text, reason)) {
          line.Fail(event, reason);
        }
        break;
      }
    }
  }
  line.Print("\n");
  return !line.Failed();
}

const std::string& LastCommand() { return State().lastCommand; }

void RequestQuit() { State().quit = true; }
bool QuitRequested() { return State().quit; }

}  // namespace cadhost
