/*
 * Resumes or destroys suspended coroutines for the async framework. Finished tasks pass their
 * awaiters to Post, which queues them on the current scheduler, while polled waits sit in a second
 * list until their condition holds. Each pass drains the queue, tests the waits and drains again
 * after each coroutine it resumes. Schedulers form a chain through `previous`, with the newest as
 * current.
 */
#include "core/async/AsyncScheduler.h"

#include <string>

#include "core/Errors.h"
#include "platform/LogConsole.h"

namespace slidekit::core {

namespace {
AsyncScheduler* currentScheduler = nullptr;
}

void detail::Post(ResumptionPtr r) {
    if (!r || r->cancelled) return;
    // Without a scheduler the coroutine runs nested inside the caller, before Post returns.
    if (auto* scheduler = AsyncScheduler::Current())
        scheduler->Enqueue(std::move(r));
    else
        Run(*r);
}

void detail::Run(Resumption& r) {
    if (r.cancelled) return;
    // Set before the handle is used, since resuming can free the frame or come back here; a handle
    // is thus used once only.
    r.cancelled = true;
    if (r.destroyInstead) {
        r.handle.destroy();
        return;
    }
    r.promise->running = true;
    r.handle.resume();
}

// With no scheduler the frame is already destroyed when this returns false, so neither `p` nor `h`
// may be used afterwards.
bool detail::BeginSuspend(PromiseBase& p, coro::coroutine_handle<> h) {
    if (!p.stopRequested) {
        p.running = false;
        return true;
    }
    // Still counted as running, so a second stop does not destroy it twice.
    auto r = std::make_shared<Resumption>();
    r->handle = h;
    r->promise = &p;
    r->destroyInstead = true;
    Post(std::move(r));
    return false;
}

void detail::ReportUnobserved(const std::exception_ptr& error) noexcept {
    try {
        std::string text = "Unhandled asynchronous error: ";
        try {
            std::rethrow_exception(error);
        } catch (const TracedError& e) {
            text += e.what();
            if (!e.Traceback().empty()) text += "\n" + e.Traceback();
        } catch (const std::exception& e) {
            text += e.what();
        } catch (...) {
            text += "unknown error";
        }
        platform::Log::Error(text);
    } catch (...) {
        // Reporting must never take the process down.
    }
}

AsyncScheduler::AsyncScheduler(platform::EngineHost& h, int phaseOrder) : host(h) {
    handlerId = host.AddPhaseHandler(platform::FramePhase::Continuations, phaseOrder, "Async continuations", [this] { RunContinuations(); });
    previous = currentScheduler;
    currentScheduler = this;
}

AsyncScheduler::~AsyncScheduler() {
    host.RemovePhaseHandler(handlerId);
    closing = true;
    // Destroying a frame cancels its task, which may queue further awaiters here;
    // those are destroyed too, so no frame outlives its scheduler.
    while (!ready.empty() || !waits.empty()) {
        // Both lists are emptied into locals because destroying a frame can append to `ready`
        // during the loop.
        auto readyNow = std::move(ready);
        ready.clear();
        auto waitsNow = std::move(waits);
        waits.clear();
        for (auto& w : waitsNow) readyNow.push_back(std::move(w->resumption));
        for (auto& r : readyNow) {
            if (!r || r->cancelled) continue;
            r->cancelled = true;
            r->handle.destroy();
        }
    }
    if (currentScheduler == this) {
        currentScheduler = previous;
    } else {
        // Not the newest: unlink from the middle. With A, B, C created in turn, destroying B makes
        // C's `previous` A.
        for (auto* s = currentScheduler; s; s = s->previous)
            if (s->previous == this) {
                s->previous = previous;
                break;
            }
    }
}

AsyncScheduler* AsyncScheduler::Current() { return currentScheduler; }

void AsyncScheduler::Enqueue(detail::ResumptionPtr r) { ready.push_back(std::move(r)); }

void AsyncScheduler::AddWait(std::shared_ptr<detail::PolledWait> wait) { waits.push_back(std::move(wait)); }

void AsyncScheduler::DrainReady() {
    // Index loop: resuming one coroutine may make others ready in this same pass.
    for (std::size_t i = 0; i < ready.size(); ++i) {
        // Moved out first, as a resumed coroutine may grow `ready` and reallocate it.
        auto r = std::move(ready[i]);
        if (r) detail::Run(*r);
    }
    ready.clear();
}

void AsyncScheduler::RunContinuations() {
    if (closing) return;
    DrainReady();
    // Waits added during this pass are first tested in the next one.
    auto polled = std::move(waits);
    waits.clear();
    std::vector<std::shared_ptr<detail::PolledWait>> kept;
    for (auto& w : polled) {
        // A coroutine resumed earlier in this pass may have destroyed this one.
        if (w->resumption->cancelled) continue;
        bool done = false;
        try {
            done = w->condition();
        } catch (...) {
            // Kept for the awaiter, which rethrows it inside the coroutine on resuming.
            w->error = std::current_exception();
            done = true;
        }
        // Checked again because the condition itself may have destroyed the coroutine.
        if (!done || w->resumption->cancelled) {
            if (!w->resumption->cancelled) kept.push_back(std::move(w));
            continue;
        }
        detail::Run(*w->resumption);
        DrainReady();
    }
    // Older waits stay ahead: if B of A, B, C resumes and adds D, the list becomes A, C, D.
    kept.insert(kept.end(), std::make_move_iterator(waits.begin()), std::make_move_iterator(waits.end()));
    waits = std::move(kept);
}

}  // namespace slidekit::core
