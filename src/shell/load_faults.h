// Why a page could not be shown, in plain words for the pages of the shell's own
// (shell_pages.h). Each platform shell sorts its engine's errors into these faults.
#pragma once

#include <string>
#include <string_view>

namespace zelto::shell {

enum class NetworkFault {
  offline,            // the computer has no network
  name_not_found,     // the service's host name does not resolve
  refused,            // nothing accepted the connection
  timed_out,          // no answer in time
  no_route,           // the network has no way to the service
  connection_closed,  // the connection ended before the page arrived
  other,
};

enum class CertificateFault {
  bad_identity,    // issued for another name
  unknown_issuer,  // not from an issuer the system trusts
  untrusted,       // not trusted for this server, for a reason the engine does not tell
  expired,
  not_yet_valid,
  revoked,
  insecure,  // signed with an algorithm that no longer counts as safe
  other,
};

// The reason the page gives. `system_description` is the system's own text for the error: it is
// added where the fault alone says too little (a name that was not found, an unsorted error).
std::string network_fault_reason(NetworkFault fault, std::string_view system_description);

std::string certificate_fault_reason(CertificateFault fault);

}  // namespace zelto::shell
