// Runs a system command the way the opener hands a URL to the system: each argument exactly as
// given (no shell), nothing attached to its standard input, output or error, and the caller waits
// until it has exited.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/result.h"

namespace zelto::shell {

// Runs `program` (an absolute path; no search in PATH) with `arguments` after the program name.
// Succeeds when the command exits with status 0; fails when it cannot be started, is ended by a
// signal or exits with another status.
Result<> run_command(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments);

}  // namespace zelto::shell
