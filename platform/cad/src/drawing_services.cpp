// Registers the drawing's classes in the ClassDictionary and the BOM and standards services
// in the ServiceDictionary, once when the runtime is loaded.

#include "cad/acmbom.h"
#include "cad/acmstd.h"
#include "cad/dbdict.h"
#include "cad/dbentities.h"

namespace cadhost {

void RegisterDrawingServices() {
  AcRxDictionary* classes = acrxClassDictionary();
  for (AcRxClass* cls : {AcDbDictionary::desc(), AcDbXrecord::desc(), AcDbLine::desc(),
                         AcDbCircle::desc(), AcDbArc::desc(), AcDbPolyline::desc(),
                         AcDbMText::desc(), AcDbUnmodeledEntity::desc(),
                         AcDbUnmodeledObject::desc(), AcmBOMManager::desc(), AcmStandard::desc(),
                         AcmBOMStd::desc(), AcmStandardManager::desc()}) {
    if (!classes->has(cls->name())) classes->atPut(cls->name(), cls);
  }
  AcRxDictionary* services = acrxServiceDictionary();
  if (!services->has("AcmBomManagerService")) {
    services->atPut("AcmBomManagerService", std::make_unique<AcmBOMManager>().release());
  }
  if (!services->has("AcmStdManagerService")) {
    services->atPut("AcmStdManagerService", std::make_unique<AcmStandardManager>().release());
  }
}

}  // namespace cadhost

namespace {
// The services are there as soon as the runtime is loaded, for the host and for tests.
[[maybe_unused]] const bool kDrawingServicesRegistered = (cadhost::RegisterDrawingServices(), true);
}  // namespace
