#include "shell/page_permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::shell {
namespace {

url::Url parsed(std::string_view text) {
  return url::parse(text).value();
}

TEST(ServiceOrigin, HttpsOnTheServiceHostOnAnyPort) {
  const url::Url frontend = parsed("https://mail.zelto.com/");
  struct Case {
    const char* page;
    bool service;
  };
  const std::vector<Case> cases = {
      {"https://mail.zelto.com/", true},
      {"https://mail.zelto.com/inbox?q=1#m2", true},
      {"https://mail.zelto.com:8443/", true},
      {"https://MAIL.Zelto.COM./", false},  // another origin; the window hands it to the browser
      {"https://MAIL.Zelto.COM/", true},
      {"https://user:secret@mail.zelto.com/", true},
      {"http://mail.zelto.com/", false},
      {"wss://mail.zelto.com/", false},
      {"https://sub.mail.zelto.com/", false},
      {"https://mail.zelto.com.evil.example/", false},
      {"https://other.example/", false},
      {"https://127.0.0.1/", false},
      {"data:text/html,hi", false},
      {"blob:https://mail.zelto.com/0b6e2c3a-5a0e-4d0d-9a1f-2a7c4b5e6f70", false},
      {"about:blank", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_service_origin(parsed(c.page), frontend), c.service) << c.page;
}

TEST(PermissionAnswers, OnlyTheServiceGetsNotificationsAndNothingElseIsGranted) {
  const std::vector<PermissionKind> every_other_kind = {
      PermissionKind::geolocation,         PermissionKind::camera,
      PermissionKind::microphone,          PermissionKind::display_capture,
      PermissionKind::media_device_info,   PermissionKind::pointer_lock,
      PermissionKind::clipboard_read,      PermissionKind::media_key_system,
      PermissionKind::website_data_access, PermissionKind::other,
  };
  EXPECT_EQ(answer_permission(PermissionKind::notifications, true), PermissionAnswer::grant);
  EXPECT_EQ(answer_permission(PermissionKind::notifications, false), PermissionAnswer::deny);
  for (PermissionKind kind : every_other_kind) {
    for (bool from_service : {true, false}) {
      EXPECT_EQ(answer_permission(kind, from_service), PermissionAnswer::deny)
          << static_cast<int>(kind) << " from_service=" << from_service;
    }
  }
}

TEST(PermissionAnswers, NamesOfThePermissionsApi) {
  struct Case {
    const char* name;
    PermissionKind kind;
  };
  const std::vector<Case> cases = {
      {"notifications", PermissionKind::notifications},
      {"geolocation", PermissionKind::geolocation},
      {"camera", PermissionKind::camera},
      {"microphone", PermissionKind::microphone},
      {"display-capture", PermissionKind::display_capture},
      {"clipboard-read", PermissionKind::clipboard_read},
      {"storage-access", PermissionKind::website_data_access},
      // No push service here: a page must not read that it may subscribe.
      {"push", PermissionKind::other},
      {"Notifications", PermissionKind::other},
      {"screen-wake-lock", PermissionKind::other},
      {"", PermissionKind::other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(permission_kind_named(c.name), c.kind) << c.name;
  EXPECT_EQ(answer_permission(permission_kind_named("push"), true), PermissionAnswer::deny);
}

}  // namespace
}  // namespace zelto::shell
