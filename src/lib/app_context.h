// The record of the application's identity and settings that the shell is built with.
#pragma once

#include "shell/app_context.h"

namespace zelto {

// Copies the compiled-in constants into the record and parses the two that need it (the service
// address and the version). Either parse failing is a defect of the build: the process ends with
// status 101.
shell::AppContext build_app_context(shell::AssetTable assets);

}  // namespace zelto
