/*
 * Puts process-wide state back to its starting point at both ends of an object's life.
 */
#include "support/FreshProcess.h"

#include "runtime/ProcessState.h"

namespace slidekit::testing {

FreshProcess::FreshProcess() { runtime::ResetProcessState(); }
FreshProcess::~FreshProcess() { runtime::ResetProcessState(); }

void FreshProcessTest::ResetProcess() { runtime::ResetProcessState(); }

}  // namespace slidekit::testing
