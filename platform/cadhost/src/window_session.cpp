/*
 * Connects one main window to the process-wide command line, UI hooks, menu handler, drawing file
 * listener and command view, and disconnects it again. The constructor gives each of them
 * callbacks that hold the window by reference, and hands the input to the command line last, when
 * everything else is in place. The destructor empties the same places and still uses the window,
 * so the window must outlive the session.
 */
#include "window_session.h"

#include "command_line_window.h"
#include "drawing_commands.h"
#include "drawing_view.h"
#include "host_commands.h"
#include "main_window.h"
#include "window_input.h"
#include "zoom_commands.h"

namespace cadhost {

WindowSession::WindowSession(MainWindow& window, std::unique_ptr<InputSource> journal)
    : window_(window) {
  auto input = std::make_unique<WindowInput>(window, std::move(journal));
  // Taken before the move at the end, which leaves the unique_ptr empty; window and session then
  // share this non-owning pointer.
  input_ = input.get();
  window.SetInput(input_);
  CommandLine& commandLine = CommandLine::Instance();
  commandLine.SetOutputSink([&window](std::string_view text) { window.commandLine()->Append(text); },
                            true);
  UiHooks& hooks = uiHooks();
  hooks.drawingView = [&window]() -> void* { return window.view(); };
  hooks.highlight = [&window](uint64_t handle) { window.view()->Highlight(handle); };
  hooks.selecting = [&window](bool active) {
    window.view()->SetPicking(active);
    if (!active) window.view()->ClearHighlight();
  };
  SetMenuHandler([&window](const std::vector<PullDownMenu>& menus) { window.AddMenus(menus); });
  SetDrawingFileListener([&window](const std::string& path) { window.NoteDrawingFile(path); });
  SetCommandView(
      window.view(), [&window](const std::string& line) { window.TypeLine(QString::fromStdString(line)); },
      [&window] { window.BeforeInput(); });
  commandLine.SetInput(std::move(input));
}

WindowSession::~WindowSession() {
  SetMenuHandler(nullptr);
  SetDrawingFileListener(nullptr);
  SetCommandView(nullptr, nullptr, nullptr);
  UiHooks& hooks = uiHooks();
  hooks.drawingView = nullptr;
  hooks.highlight = nullptr;
  hooks.selecting = nullptr;
  CommandLine& commandLine = CommandLine::Instance();
  commandLine.SetOutputSink(nullptr, true);
  commandLine.SetInput(nullptr);
  window_.SetInput(nullptr);
}

}  // namespace cadhost
