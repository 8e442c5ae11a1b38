/*
 * Resets a message for reuse while its body array keeps its size.
 */
#include "network/Message.h"

#include <algorithm>

namespace slidekit::network {

void Message::Clear() {
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    length = 0;
    id = 0;
}

}  // namespace slidekit::network
