// Stands in for <objc/runtime.h> in the type check, never on a Mac.
//
// GNUstep's Foundation headers include <objc/runtime.h>. On Debian that is GCC's libobjc header,
// whose inline object_getClass() reads `object->class_pointer` through an `id`, which clang
// refuses under ARC. GNUstep's declarations name only these two types from it.
#pragma once

#include <objc/objc.h>

typedef struct objc_method* Method;
typedef struct objc_ivar* Ivar;
