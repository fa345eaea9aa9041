// Semantic Versioning 2.0.0 (https://semver.org/) version texts.
#pragma once

#include <optional>
#include <string_view>

#include "shell/app_context.h"

namespace zelto {

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; nullopt when the text is not a valid version.
std::optional<shell::SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace zelto
