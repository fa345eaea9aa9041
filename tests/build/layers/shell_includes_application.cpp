// Compiled with the shell interface's include roots, where the application's headers must not be
// found.
#include "lib/app_url.h"
