#pragma once
// Support for the dialog framework's tests: a Qt application for the whole test program,
// the test resource script, and a scripted journal that drives modal windows the way a
// user's journal does, with checks run between its lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "qt_environment.h"
#include "ui/journal.h"
#include "ui/platform.h"
#include "ui/resources.h"

namespace uitest {

// The test environment names the folders; the compiled-in ones serve when it does not.
inline std::string SourceDir() {
  const char* dir = std::getenv("ZELVANT_SOURCE_DIR");
  return dir ? dir : UI_TEST_SOURCE_DIR;
}

inline std::string BinaryDir() {
  const char* dir = std::getenv("ZELVANT_BINARY_DIR");
  return dir ? dir : UI_TEST_BINARY_DIR;
}

inline std::string DataDir() { return SourceDir() + "/tests/platform/ui/data"; }

// The shared Qt application, with the runtime folder in the build tree when run by hand.
class QtEnvironment : public testsupport::QtEnvironment {
 public:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", (BinaryDir() + "/xdg-runtime").c_str(), 0);
    testsupport::QtEnvironment::SetUp();
  }
};

// Registers the test resource script once and makes it current.
inline ui::ModuleHandle TestResources() {
  static ui::ModuleHandle module = [] {
    std::string error;
    ui::ModuleHandle m = ui::RegisterResourceModule(DataDir() + "/test.rc", error);
    EXPECT_TRUE(m) << error;
    return m;
  }();
  ui::SetCurrentResourceModule(module);
  return module;
}

// A journal of '@' lines (without '@'), "esc", and checks that run when their turn comes
// (with the active window as argument). Failures are kept; the end of the script cancels
// whatever is still open.
class Script : public ui::JournalSource {
 public:
  using Check = std::function<void(QWidget* active)>;
  Script& Do(const std::string& line) {
    steps_.emplace_back(line);
    return *this;
  }
  Script& Then(Check check) {
    steps_.emplace_back(std::move(check));
    return *this;
  }

  bool IsJournal() const override { return true; }

  ui::JournalEvent Next() override {
    while (next_ < steps_.size()) {
      auto& step = steps_[next_++];
      if (auto* check = std::get_if<Check>(&step)) {
        (*check)(ui::ActiveWindow());
        continue;
      }
      ui::JournalEvent event;
      event.line = static_cast<int>(next_);
      const std::string& text = std::get<std::string>(step);
      event.kind = text == "esc" ? ui::JournalEvent::Escape : ui::JournalEvent::Action;
      event.text = text;
      return event;
    }
    return {};
  }

  void Fail(const ui::JournalEvent& at, const std::string& reason) override {
    failures.push_back(std::to_string(at.line) + ": " + at.text + ": " + reason);
    next_ = steps_.size();
  }

  bool Done() const { return next_ >= steps_.size(); }
  std::vector<std::string> failures;

 private:
  std::vector<std::variant<std::string, Check>> steps_;
  size_t next_ = 0;
};

// Installs `script` as the journal for the lifetime of the object.
class ScriptScope {
 public:
  explicit ScriptScope(Script& script) { ui::SetJournalSource(&script); }
  ~ScriptScope() { ui::SetJournalSource(nullptr); }
  ScriptScope(const ScriptScope&) = delete;
  ScriptScope& operator=(const ScriptScope&) = delete;
};

}  // namespace uitest
