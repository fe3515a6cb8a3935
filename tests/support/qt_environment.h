#pragma once
// The Qt application for a whole test program, as a GoogleTest environment: started once,
// before the first test, on the offscreen platform unless the environment names another (the
// test launcher sets it; a test program run by hand falls back to offscreen). The module
// environment also registers the module's resources and makes them current, and releases
// them after the last test.

#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/platform.h"

namespace testsupport {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Qt keeps argc and argv for the application's lifetime.
    static int argc = 1;
    static char name[] = "zelvant_test";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::StartPlatform(argc, argv);
  }
};

}  // namespace testsupport
