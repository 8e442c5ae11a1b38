#pragma once
// The message of the error a piece of test code raises.
#include <exception>
#include <string>

namespace slidekit::testing {

// What `run` throws, as its message; "(no error)" when it returns.
template <typename Run>
std::string ErrorText(Run&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace slidekit::testing
