// Compiled with the application's include roots, where the GTK shell's headers must not be found.
#include "shell/gtk/glib_ptr.h"
