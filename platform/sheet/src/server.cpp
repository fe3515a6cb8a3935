/*
 * Describes the spreadsheet server to the class registry, so that a client can create its
 * application object by program identifier or class id; registration runs once as a static
 * initialiser when the library is loaded.
 */
#include "sheet/server.h"

#include "server_objects.h"

namespace sheet {

ClassId SpreadsheetServerClassId() {
  // Parsed on the first call and kept. The result is dereferenced unchecked, so the literal must
  // remain a well-formed class id.
  static const ClassId id = *ClassId::Parse("{7D3A94C2-5E1B-4F08-9A6C-2B8E41D0F5A3}");
  return id;
}

void RegisterSpreadsheetServer() {
  ClassRegistration registration;
  registration.classId = SpreadsheetServerClassId();
  registration.programId = kProgramId;
  registration.serverKinds = server_kind::kInprocServer | server_kind::kLocalServer;
  registration.create = [](Ref<Dispatch>& instance) {
    instance = server::CreateApplication();
    return hr::kOk;
  };
  ClassRegistry::Instance().Register(std::move(registration));
}

size_t LiveServerObjects() { return server::LiveObjects(); }

namespace {
// Loading the library makes the server available under its program identifier.
const bool gRegistered = (RegisterSpreadsheetServer(), true);
}  // namespace

}  // namespace sheet
