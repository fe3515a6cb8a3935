#pragma once
// The BOM reader's access to the host's BOM manager service.

#include <memory>

#include "drawing/bom_service.h"

// The host's "AcmBomManagerService" from the system registry's "ServiceDictionary", looked up
// again before every call in which the registry's dictionaries may have changed (the same
// service as a lookup before every call finds); nullptr when the host offers no such service.
std::unique_ptr<CBomService> HostBomService();
