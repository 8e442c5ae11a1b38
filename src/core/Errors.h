#pragma once
#include <stdexcept>
#include <string>

namespace slidekit::core {

// An error that knows where it came from in a script: the program prints the
// traceback after the message.
class TracedError : public std::runtime_error {
public:
    TracedError(const std::string& message, std::string traceback)
        : std::runtime_error(message), traceback(std::move(traceback)) {}
    const std::string& Traceback() const { return traceback; }

private:
    std::string traceback;
};

}  // namespace slidekit::core
