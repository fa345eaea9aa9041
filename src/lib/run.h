// The application's spine: assembles it on the shell and hands the main thread to the event loop.
#pragma once

namespace zelto {

// Does not return: the process ends inside the event loop with the loop's status, or with 101 when
// the application cannot be built.
[[noreturn]] void run();

}  // namespace zelto
