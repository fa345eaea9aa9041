/*
 * Maps each sorted fault to a fixed English sentence for the page to show. Both functions keep no
 * state and share one shape: a known fault returns from inside the switch, and the rest fall out
 * of it to a general sentence at the end.
 */
#include "shell/load_faults.h"

namespace zelto::shell {

std::string network_fault_reason(NetworkFault fault, std::string_view system_description) {
  switch (fault) {
    case NetworkFault::offline:
      return "This computer is not connected to a network.";
    // The view is copied into a string because a literal and a string_view cannot be joined with
    // +. "Unknown host" ends the text with "(Unknown host)".
    case NetworkFault::name_not_found:
      return "The name of the service could not be found. (" + std::string(system_description) +
             ")";
    case NetworkFault::refused:
      return "The service refused the connection.";
    case NetworkFault::timed_out:
      return "The service took too long to answer.";
    case NetworkFault::no_route:
      return "The network has no way to the service.";
    case NetworkFault::connection_closed:
      return "The connection was closed before the page arrived.";
    // Listed by name instead of under a default label, so a compiler that checks switches over
    // enums can point out a fault added later without a sentence.
    case NetworkFault::other:
      break;
  }
  return "The page could not be loaded: " + std::string(system_description);
}

std::string certificate_fault_reason(CertificateFault fault) {
  switch (fault) {
    case CertificateFault::bad_identity:
      return "The certificate the server sent is for another name.";
    case CertificateFault::unknown_issuer:
      return "The certificate the server sent is not from a trusted issuer.";
    case CertificateFault::untrusted:
      return "The certificate the server sent is not trusted for this server.";
    case CertificateFault::expired:
      return "The certificate the server sent has expired.";
    case CertificateFault::not_yet_valid:
      return "The certificate the server sent is not valid yet.";
    case CertificateFault::revoked:
      return "The certificate the server sent has been revoked.";
    case CertificateFault::insecure:
      return "The certificate the server sent uses an insecure algorithm.";
    // Here the general sentence carries no system text, as the function receives nothing but the
    // fault.
    case CertificateFault::other:
      break;
  }
  return "The certificate the server sent could not be checked.";
}

}  // namespace zelto::shell
