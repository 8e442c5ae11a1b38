#include "core/messages/MessageBase.h"

#include <memory>

#include "core/messages/Args.h"

namespace slidekit::core {

// The message center's hub is compiled once here.
template class MessageBase<std::shared_ptr<IArgs>>;

}  // namespace slidekit::core
