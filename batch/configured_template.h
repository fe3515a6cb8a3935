#pragma once
// The template that the run's settings name, which decides the workbooks' extension (.xlsm
// for a macro template) before any host runs.

#include <string>

namespace batch {

// From the configuration file when `configFile` is given, else from the dialog data store
// in `configDir` (the host's default store when empty). False with `error` only for a
// configuration file that cannot be read; a store without the value gives "".
bool ConfiguredTemplate(const std::string& configFile, const std::string& configDir,
                        std::string& templatePath, std::string& error);

}  // namespace batch
