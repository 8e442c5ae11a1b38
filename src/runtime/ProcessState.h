#pragma once

namespace slidekit::runtime {

// Returns every piece of process-wide state (singletons, registries, settings
// kept in statics) to what a new process starts with, so a second run or test
// in the same process sees nothing of the one before. The game runner calls it
// before each run, the shared test fixture around each test. A new singleton
// adds its one line to the list in ProcessState.cpp.
void ResetProcessState();

}  // namespace slidekit::runtime
