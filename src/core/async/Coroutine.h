#pragma once
// The coroutine library types the framework's tasks use, as `core::coro::...`.
// The browser toolchain's C++ library still has them only in
// <experimental/coroutine> (its compiler looks there as well); everywhere
// else they are the standard ones.
#if __has_include(<coroutine>)
#include <coroutine>
namespace slidekit::core::coro {
using std::coroutine_handle;
using std::suspend_never;
}  // namespace slidekit::core::coro
#else
#include <experimental/coroutine>
namespace slidekit::core::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_never;
}  // namespace slidekit::core::coro
#endif
