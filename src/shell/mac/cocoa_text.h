// Text between the shell's UTF-8 strings and Foundation's NSString.
#pragma once

#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

namespace zelto::shell::mac {

// Text that is not UTF-8 becomes the empty string: the shell's texts are literals and URLs, which
// are ASCII, so that never happens in practice.
inline NSString* to_ns(std::string_view text) {
  NSString* converted = [[NSString alloc] initWithBytes:text.data()
                                                 length:text.size()
                                               encoding:NSUTF8StringEncoding];
  return converted != nil ? converted : @"";
}

// nil becomes the empty string.
inline std::string to_std(NSString* text) {
  if (text == nil)
    return {};
  const char* utf8 = text.UTF8String;
  return utf8 != nullptr ? std::string(utf8) : std::string();
}

}  // namespace zelto::shell::mac
