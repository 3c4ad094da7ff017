#pragma once

// The coroutine support types under one name. The browser build's standard library (the
// libc++ that comes with emscripten) still ships them only as <experimental/coroutine>; its
// clang accepts either in C++20.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::co
#endif
