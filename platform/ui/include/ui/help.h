#pragma once
// Help: whole topics in a help window, and popup texts on single controls.
//
// A help file "NAME.chm" is a folder of that name holding the inner paths of the help
// ("html/zelvant1210.htm", "html/toppics.txt", ...). The topic list "html/toppics.txt"
// holds popup texts, each introduced by a line ".topic NUMBER" (decimal or 0x hex) and
// running to the next such line.
//
// The popup viewer is looked up once, at the first popup request; when the lookup finds
// none, that is remembered and every later popup request fails at once.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace ui {

constexpr uint32_t HH_DISPLAY_TOPIC = 0x0;
constexpr uint32_t HH_TP_HELP_CONTEXTMENU = 0x10;
constexpr uint32_t HH_TP_HELP_WM_HELP = 0x11;

class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  // Shows `text` next to `control`; returns the popup window or nullptr.
  virtual QWidget* ShowPopup(QWidget* control, const QString& text) = 0;
};
using HelpViewerLookup = std::function<std::unique_ptr<HelpViewer>()>;

// Replaces the lookup (nullptr: the default, which yields the framework's own viewer) and
// forgets the result of an earlier lookup.
void SetHelpViewerLookup(HelpViewerLookup lookup);

// The viewer's call. With HH_TP_HELP_WM_HELP, `data` is the table of (control id, help
// number) pairs ended by (0, 0) and `caller` the control: the popup with the control's help
// number from the topic list at `address` ("FILE::/html/toppics.txt") is shown next to it.
// Returns the popup window, or nullptr when there is no viewer, no number for the control,
// or no text for the number.
QWidget* HtmlHelp(QWidget* caller, const std::string& address, uint32_t command,
                  const uint32_t* data);

// Opens `topic` ("html/zelvant1210"; ".htm" is added when it has no extension) of
// `helpFile` in the help window. False when the topic cannot be found.
bool ShowHelpTopic(const std::string& helpFile, const std::string& topic);

// What is shown now (empty when nothing): the popup text, the topic file.
std::string CurrentHelpPopupText();
std::string CurrentHelpTopicFile();
void CloseHelpWindows();

// The popup text with `number` in the topic list file `path`.
std::optional<std::string> ReadPopupText(const std::string& path, uint32_t number);

}  // namespace ui
