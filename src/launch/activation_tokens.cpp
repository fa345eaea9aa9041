/*
 * Turns the launch's two tokens into zero to two key and value pairs, in a fixed order.
 */
#include "launch/activation_tokens.h"

#include "url/utf8.h"

namespace zelto::launch {

std::vector<std::pair<std::string, std::string>> activation_platform_data(
    const char* activation_token, const char* startup_id) {
  std::vector<std::pair<std::string, std::string>> entries;
  // With token "abc" and a null startup_id, both keys carry "abc". An empty startup_id is not
  // null, so it blocks this fallback.
  const std::pair<const char*, const char*> tokens[] = {
      {"activation-token", activation_token},
      {"desktop-startup-id", startup_id != nullptr ? startup_id : activation_token}};
  for (const auto& [key, value] : tokens) {
    if (value == nullptr || !url::is_well_formed_utf8(value))
      continue;
    entries.emplace_back(key, value);
  }
  return entries;
}

}  // namespace zelto::launch
