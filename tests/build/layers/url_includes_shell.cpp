// Compiled with the URL layer's include roots, where no layer above it may be found.
#include "shell/app.h"
