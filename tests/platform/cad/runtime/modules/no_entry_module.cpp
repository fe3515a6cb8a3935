// A module without entry point.
#include "cad/linker.h"

CAD_IMPLEMENT_API_VERSION()
