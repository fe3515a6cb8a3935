#pragma once
// Journal actions on the framework's windows.
//
// While a modal window of the framework (a dialog, a sheet, a message box, a file dialog)
// is active and the input is a journal, the framework pulls the journal's events itself:
// '@' actions are applied to the active window by control id, as a person's typing or
// click would be (limits, upper-casing and handlers apply); Escape cancels the active
// window; the end of the input cancels it too; a typed line cannot apply to a window. A
// line that cannot apply is reported to the source (Fail), which stops the replay.

#include <string>

class QWidget;

namespace ui {

struct JournalEvent {
  enum Kind { Line, Escape, Action, End };
  Kind kind = End;
  std::string text;  // the action without '@' ("click 1001"), or the typed line
  int line = 0;
};

class JournalSource {
 public:
  virtual ~JournalSource() = default;
  virtual bool IsJournal() const = 0;
  virtual JournalEvent Next() = 0;
  virtual void Fail(const JournalEvent& at, const std::string& reason) = 0;
};

// The source windows pull from (not owned); nullptr: windows pull nothing.
void SetJournalSource(JournalSource* source);
JournalSource* CurrentJournalSource();

// The active modal window (visible), or nullptr.
QWidget* ActiveWindow();
// Applies one action ("set 203 C:\\a.xls") to the active window; false with a German
// reason when it cannot apply.
bool ApplyAction(const std::string& action, std::string& reason);
// Escape in the active window.
void CancelActiveWindow();
// Saves a picture of `window` in the format its extension names (.png, .jpg, .bmp, and the
// other formats the image library writes) into an existing folder, through the replacing
// writer; false with a reason for an unknown extension, a missing folder or a failed write.
bool SaveWindowPicture(QWidget* window, const std::string& path, std::string& reason);

}  // namespace ui
