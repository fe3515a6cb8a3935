#pragma once
// The Qt application with the module's resources registered and current for a whole test
// program, as a GoogleTest environment; the resources are released after the last test.

#include "qt_environment.h"
#include "resources/zelvant_resources.h"
#include "ui/resources.h"

namespace testsupport {

class ModuleEnvironment : public QtEnvironment {
 public:
  void SetUp() override {
    QtEnvironment::SetUp();
    instance_ = RegisterZelvantResources();
    ASSERT_NE(instance_, nullptr);
    ui::SetCurrentResourceModule(ui::ModuleFromInstance(instance_));
  }
  void TearDown() override { UnregisterZelvantResources(instance_); }

 private:
  void* instance_ = nullptr;
};

}  // namespace testsupport
