#pragma once

namespace quorvel {

// Asks the system to give back the memory the process no longer uses (on
// Windows the working set is trimmed; with glibc the heap is trimmed), then
// processes pending events. Failures are ignored. The main window calls it
// when the user changes tabs.
void TrimAppMemorySize();

} // namespace quorvel
