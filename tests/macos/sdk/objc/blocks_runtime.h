// Stands in for <objc/blocks_runtime.h> in the type check, never on a Mac.
//
// GNUstep's headers include it whenever the compiler has blocks (-fblocks). It comes with the
// libobjc2 runtime, which Debian does not package; these are the two functions it declares that
// blocks need.
#pragma once

void* _Block_copy(const void* block);
void _Block_release(const void* block);
