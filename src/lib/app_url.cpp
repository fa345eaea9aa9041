#include "lib/app_url.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/build_settings.h"

namespace zelto {

url::Url service_address() {
  const std::string text = "https://" + std::string(config::kServiceHost) + "/";
  auto address = url::parse(text);
  if (!address) {
    std::fprintf(stderr, "адрес Zelto: %s\n", std::string(url::name(address.error())).c_str());
    std::exit(101);
  }
  return std::move(*address);
}

url::Url app_url(const url::Url* link) {
  url::Url address = service_address();
  if (link != nullptr)
    address.append_query_pair("mailto", link->href());
  return address;
}

}  // namespace zelto
