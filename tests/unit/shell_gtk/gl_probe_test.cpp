#include "shell/gtk/gl_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace zelto::shell::gtk {
namespace {

struct Case {
  const char* what;
  GraphicsFacts facts;
  bool software;
};

class GlIsSoftware : public testing::TestWithParam<Case> {};

TEST_P(GlIsSoftware, Decides) {
  EXPECT_EQ(gl_is_software(GetParam().facts), GetParam().software) << GetParam().what;
}

// A row names only the facts it is about; the rest keep their defaults. Software wins if it is
// forced by 1, true or yes in either case, if llvmpipe or softpipe is chosen, or if there is
// neither a render node nor an NVIDIA device. Naming a hardware driver, or setting the switch to
// 0, does not stand in for a missing GPU.
const Case kCases[] = {
    {"a GPU's render node", {.render_node = true}, false},
    {"no GPU at all", {}, true},
    {"NVIDIA's driver without a render node", {.nvidia_device = true}, false},
    {"software forced with 1", {.render_node = true, .libgl_always_software = "1"}, true},
    {"software forced with true", {.render_node = true, .libgl_always_software = "True"}, true},
    {"software forced with yes", {.render_node = true, .libgl_always_software = "yes"}, true},
    {"switch set to 0", {.render_node = true, .libgl_always_software = "0"}, false},
    {"switch set to false", {.render_node = true, .libgl_always_software = "false"}, false},
    {"switch set but empty", {.render_node = true, .libgl_always_software = ""}, false},
    {"switch set to nonsense", {.render_node = true, .libgl_always_software = "maybe"}, false},
    {"llvmpipe chosen", {.render_node = true, .gallium_driver = "llvmpipe"}, true},
    {"softpipe chosen", {.render_node = true, .gallium_driver = "softpipe"}, true},
    {"a hardware driver chosen", {.render_node = true, .gallium_driver = "iris"}, false},
    {"a hardware driver chosen without a GPU", {.gallium_driver = "iris"}, true},
    {"switch off without a GPU", {.libgl_always_software = "0"}, true},
};

INSTANTIATE_TEST_SUITE_P(Facts, GlIsSoftware, testing::ValuesIn(kCases));

TEST(ProbeGraphics, ReadsMesasSwitchesFromTheEnvironment) {
  // Both variables are set to a known state, since the shell that runs the tests may have its own
  // values. With the switch at 1 the answer is software on any machine, so the last check holds
  // with or without a GPU.
  ASSERT_EQ(setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1), 0);
  ASSERT_EQ(unsetenv("GALLIUM_DRIVER"), 0);
  const GraphicsFacts facts = probe_graphics();
  EXPECT_EQ(facts.libgl_always_software, std::optional<std::string>("1"));
  EXPECT_EQ(facts.gallium_driver, std::nullopt);
  EXPECT_TRUE(gl_is_software(facts));
  unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

struct GdkDebugCase {
  const char* what;
  std::optional<std::string_view> current;
  const char* expected;
};

class GdkDebugWithoutGl : public testing::TestWithParam<GdkDebugCase> {};

TEST_P(GdkDebugWithoutGl, AddsTheFlagAndKeepsTheUsers) {
  EXPECT_EQ(gdk_debug_without_gl(GetParam().current), GetParam().expected) << GetParam().what;
}

// The flag is compared as a whole word, ignoring case, between spaces, commas or colons.
// "gl-disable-x" is therefore another flag and gets ",gl-disable" added, while "GL-Disable" counts
// and the value comes back unchanged. A value without any word is replaced, so no stray comma is
// left in front.
const GdkDebugCase kGdkDebugCases[] = {
    {"not set", std::nullopt, "gl-disable"},
    {"set but empty", "", "gl-disable"},
    {"only separators", " ,", "gl-disable"},
    {"the user's own flag", "interactive", "interactive,gl-disable"},
    {"several, colon-separated", "events:misc", "events:misc,gl-disable"},
    {"already there", "gl-disable", "gl-disable"},
    {"already there among others", "events gl-disable:misc", "events gl-disable:misc"},
    {"already there, other case", "GL-Disable", "GL-Disable"},
    {"a longer flag that only starts alike", "gl-disable-x", "gl-disable-x,gl-disable"},
};

INSTANTIATE_TEST_SUITE_P(Values, GdkDebugWithoutGl, testing::ValuesIn(kGdkDebugCases));

}  // namespace
}  // namespace zelto::shell::gtk
