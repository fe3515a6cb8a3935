#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// Headless, no window is ever seen: each one is still shown, laid out, made modal and
// driven by journals, but Qt does not paint it (the wizard's pages, and the export's
// progress bar at each step it moves, were painted into an offscreen buffer that nobody
// looks at, a quarter of a short export's work). A widget's grab() still paints it on
// request.
class UnseenWindows : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Polish comes before a window is first shown.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow()) widget->setUpdatesEnabled(false);
    }
    return false;
  }
};

// Qt wants a private runtime folder; without one it warns on every start. A folder of our
// own in /tmp is made (mode 0700) unless one is set; one that is not ours is not used.
void EnsureRuntimeFolder() {
  const char* set = std::getenv("XDG_RUNTIME_DIR");
  if (set && *set) return;
  std::string folder = "/tmp/cadhost-runtime-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    return;
  }
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;  // chosen by the user
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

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
  // The store bounds its waits and remembers its failures per command.
  hooks.commandStarts = [] { DialogDataStore::Instance().BeginCommand(); };
  hooks.commandEnds = [] { DialogDataStore::Instance().EndCommand(); };
  DialogDataStore::Instance().SetReporter(
      [](const std::string& text) { cadhost::CommandLine::Instance().Print("\n" + text + "\n"); });
}

void StartHostPlatform(bool headless, const std::string& configDir) {
  if (!headless && !HasDisplay()) {
    // Without a display the windows still work, unseen, instead of ending the host.
    std::fprintf(stderr, "cadhost: keine Anzeige gefunden; die Fenster laufen unsichtbar.\n");
    headless = true;
  }
  if (headless) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureRuntimeFolder();
  static int argc = 1;
  static char name[] = "cadhost";
  static char* argv[] = {name, nullptr};
  QApplication& application = StartPlatform(argc, argv);
  if (headless) {
    // Made once and owned by the application; installing it again adds no second copy.
    static UnseenWindows* const unseen = new UnseenWindows(&application);
    application.installEventFilter(unseen);
  }
  if (!configDir.empty()) DialogDataStore::Instance().SetDirectory(configDir);
  InstallHostHooks(headless);
}

}  // namespace ui
