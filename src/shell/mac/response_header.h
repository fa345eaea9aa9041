// A header of an HTTP response, as Foundation hands responses over.
#pragma once

#import <Foundation/Foundation.h>

#include <optional>
#include <string>

#include "shell/mac/cocoa_text.h"

namespace zelto::shell::mac {

// The value of the header `name` (matched without regard to case); nothing when the response is
// not HTTP (a blob's, a data URL's) or has no such header.
inline std::optional<std::string> response_header(NSURLResponse* response, NSString* name) {
  if (![response isKindOfClass:[NSHTTPURLResponse class]])
    return std::nullopt;
  NSString* value = [(NSHTTPURLResponse*)response valueForHTTPHeaderField:name];
  if (value == nil)
    return std::nullopt;
  return to_std(value);
}

}  // namespace zelto::shell::mac
