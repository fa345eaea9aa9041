// Coverage for AFL++ from g++'s own instrumentation. With -fsanitize-coverage=trace-pc, g++ calls
// this at the start of every basic block; each pair of blocks run one after the other counts as an
// edge in AFL++'s shared map, the way AFL++'s compiler plugins count them. Needed because the GCC
// plugin Debian 12 ships with afl++ 4.04c refuses the g++ of the current point release.
#include <stdint.h>

// AFL++'s runtime (afl-compiler-rt.o): the map afl-fuzz shares with the program, and its size.
extern uint8_t* __afl_area_ptr;
extern uint32_t __afl_map_size;

static __thread uintptr_t previous_block;

void __sanitizer_cov_trace_pc(void) {
  // The return address is in the marked block. Taken from this function's own, it is the same in
  // every run of one build, wherever the loader put the program.
  const uintptr_t address =
      (uintptr_t)__builtin_return_address(0) - (uintptr_t)&__sanitizer_cov_trace_pc;
  const uintptr_t block = (address ^ (address >> 12)) & (__afl_map_size - 1);
  __afl_area_ptr[block ^ previous_block]++;
  // Halved so that A then B and B then A are different edges, and a block repeated is not zero.
  previous_block = block >> 1;
}
