// The address of the mail service, and the variant of it that carries a mail link for the page.
#pragma once

#include "url/url.h"

namespace zelto {

// "https://" + service host + "/", parsed. Ends the process with status 101 and "адрес Zelto: …"
// if the service host setting does not parse.
url::Url service_address();

// The service address with no link; with a link, that address with a query of exactly one pair
// "mailto" = the link's full text, form-urlencoded. The page decodes the pair to get the link back
// unchanged. The link's scheme is not checked (callers pass only mail links).
url::Url app_url(const url::Url* link = nullptr);

}  // namespace zelto
