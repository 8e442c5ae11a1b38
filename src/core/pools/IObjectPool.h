#pragma once
// The pool contracts. A pool keeps returned objects on a stack (last in, first
// out), makes a new one when empty, keeps at most Size of them and records when
// it was last used so an owner can drop idle pools. It never destroys anything:
// an object it does not keep stays with the caller.
#include <cstdint>

#include "core/async/Task.h"

namespace slidekit::core {

template <typename T>
class IObjectPool {
public:
    virtual ~IObjectPool() = default;
    virtual std::int32_t Size() const = 0;
    virtual std::int32_t Count() const = 0;
    // Real time (seconds since start-up, unscaled) of the last Push or Pop.
    virtual float LastUseTime() const = 0;
    virtual void SetSize(std::int32_t size) = 0;
    // True when the pool kept obj, false when it was full.
    virtual bool Push(T obj) = 0;
    virtual T New() = 0;
    virtual T Pop() = 0;
    virtual void Dispose() = 0;
};

// A pool whose creation takes time (frames, a load). PopAsync and NewAsync stand
// for the asynchronous Pop and New; the synchronous ones are not available.
template <typename T>
class IAsyncObjectPool : public IObjectPool<T> {
public:
    virtual Task<T> PopAsync() = 0;
    virtual Task<T> NewAsync() = 0;
};

}  // namespace slidekit::core
