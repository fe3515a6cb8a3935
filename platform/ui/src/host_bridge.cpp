#include <QApplication>
#include <cstdlib>

#include "cad/ads.h"
#include "cad/hostui.h"
#include "modal.h"
#include "ui/dialog_data_store.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/host_platform.h"
#include "ui/journal.h"
#include "ui/platform.h"

namespace ui {
namespace {

// The host's command line as the source of journal events for modal windows.
class HostInput : public JournalSource {
 public:
  explicit HostInput(bool pumpStandardInput) : pumpStandardInput_(pumpStandardInput) {}

  bool IsJournal() const override {
    return pumpStandardInput_ || cadhost::CommandLine::Instance().IsJournal();
  }

  JournalEvent Next() override {
    cadhost::InputEvent in = cadhost::CommandLine::Instance().Next();
    JournalEvent out;
    out.text = in.text;
    out.line = in.lineNumber;
    switch (in.kind) {
      case cadhost::InputEvent::Line: out.kind = JournalEvent::Line; break;
      case cadhost::InputEvent::Escape: out.kind = JournalEvent::Escape; break;
      case cadhost::InputEvent::Action: out.kind = JournalEvent::Action; break;
      case cadhost::InputEvent::End: out.kind = JournalEvent::End; break;
    }
    return out;
  }

  void Fail(const JournalEvent& at, const std::string& reason) override {
    cadhost::InputEvent event;
    event.kind = cadhost::InputEvent::Action;
    event.text = at.text;
    event.lineNumber = at.line;
    cadhost::CommandLine::Instance().Fail(event, reason);
  }

 private:
  bool pumpStandardInput_;
};

}  // namespace

void InstallHostHooks(bool pumpStandardInput) {
  static std::unique_ptr<HostInput> input;
  input = std::make_unique<HostInput>(pumpStandardInput);
  SetJournalSource(input.get());

  cadhost::UiHooks& hooks = cadhost::uiHooks();
  hooks.applyAction = [](const std::string& action, std::string& reason) {
    return ApplyAction(action, reason);
  };
  hooks.fileNavDialog = [](const char* title, const char* defaultName, const char* ext,
                           const char*, int flags, std::string& path) {
    return ShowFileNavigation(title ? title : "", defaultName ? defaultName : "",
                              ext ? ext : "", flags, path)
               ? RTNORM
               : RTCAN;
  };
  hooks.help = [](const char* file, const char* topic, int) {
    return ShowHelpTopic(file ? file : "", topic ? topic : "") ? RTNORM : RTERROR;
  };
  SetDrawingView([] {
    const auto& view = cadhost::uiHooks().drawingView;
    return view ? static_cast<QWidget*>(view()) : nullptr;
  });
  DialogDataStore::Instance().SetReporter(
      [](const std::string& text) { cadhost::CommandLine::Instance().Print("\n" + text + "\n"); });
}

void StartHostPlatform(bool headless, const std::string& configDir) {
  if (headless) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "cadhost";
  static char* argv[] = {name, nullptr};
  StartPlatform(argc, argv);
  if (!configDir.empty()) DialogDataStore::Instance().SetDirectory(configDir);
  InstallHostHooks(headless);
}

}  // namespace ui
