#pragma once
// Tests that touch process-wide state (the module manager, the scenes, the class
// registry, the glue list, the folders, ...) start and end with all of it as a
// new process has it. The list itself is runtime::ResetProcessState.
#include <gtest/gtest.h>

namespace slidekit::testing {

// Resets when made and when gone: a member or a local of a test.
class FreshProcess {
public:
    FreshProcess();
    ~FreshProcess();
    FreshProcess(const FreshProcess&) = delete;
    FreshProcess& operator=(const FreshProcess&) = delete;
};

// A fixture base: the reset runs before the fixture's constructor and after its
// destructor (so after its members are gone).
class FreshProcessTest : public ::testing::Test {
protected:
    // Resets now, for a fixture whose members must outlive what the reset ends.
    static void ResetProcess();

private:
    FreshProcess fresh;
};

}  // namespace slidekit::testing
