#pragma once
// The host's command interpreter: what the user types at "Befehl: ", the arguments that
// commands take from the typed line or from acedCommand, and the answers to prompts.

#include <string>
#include <vector>

#include "cad/hostui.h"

namespace cadhost {

// Runs a line typed at the command prompt: its first word names the command; the rest of
// the line, if any, is the answer to the command's first prompt. An unknown name prints
// "\nUnbekannter Befehl "NAME"." and returns false.
CAD_API bool ExecuteCommandLine(const std::string& line);

// Runs a command with `arguments` queued as the answers to its first prompts. No exception
// leaves a command: one that escapes is reported on the command line.
CAD_API bool RunCommand(const std::string& name, std::vector<std::string> arguments);

// The next answer for a prompt: a queued argument, else `prompt` is printed and the user's
// input read. Typed answers from a journal are echoed after the prompt.
CAD_API InputEvent NextAnswer(const char* prompt);

// Prints "\nBefehl: " and runs commands until the input ends or QUIT is given. Returns
// false when a journal line could not be applied (also a line naming no command). Enter
// on an empty line runs the last command again, as typed by a person; in a journal an
// empty line at "Befehl: " stays Enter alone and does nothing, so that journals keep the
// meaning they were written with.
CAD_API bool RunCommandLoop();

// The name of the last command run from the command line ("" before the first), for
// repeating it.
CAD_API const std::string& LastCommand();

CAD_API void RequestQuit();
CAD_API bool QuitRequested();

// Leaves a failed journal replay with its message, for an action at a prompt that cannot
// take it; returns RTCAN for the caller to pass on.
CAD_API int RefuseAction(const InputEvent& event, const char* where);

}  // namespace cadhost
