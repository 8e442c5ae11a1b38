#include "SignalQuit.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "script/ScriptLimits.h"

namespace slidekit::app {

namespace {
std::atomic<int> received{0};
std::mutex folderLock;  // guards temporaryFolder
std::string temporaryFolder;

void EndNow(int code) {
    {
        std::lock_guard lock(folderLock);
        std::error_code ec;
        if (!temporaryFolder.empty()) std::filesystem::remove_all(temporaryFolder, ec);
    }
    std::_Exit(code);
}

// How long scripts may stay past the frame timeout before the run is ended from
// outside: the watchdog's own error reaches them at once, unless they run where
// Lua allows no hook (a message handler after an error, a finaliser).
std::chrono::nanoseconds Grace() { return std::max<std::chrono::nanoseconds>(std::chrono::seconds(1), script::ScriptLimits::Timeout()); }

// Signals arrive here by sigtimedwait, not in a handler, so what follows may
// allocate and touch the file system. Between signals it watches for a frame
// that overran beyond the reach of the script watchdog.
void Wait(sigset_t signals) {
    const timespec period{0, 100'000'000};
    for (;;) {
        const int signal = sigtimedwait(&signals, nullptr, &period);
        const auto overrun = script::ScriptLimits::Overrun();
        if (signal < 0) {
            if (overrun > Grace()) {
                std::fprintf(stderr,
                             "slidekit: scripts ran longer than %g s (the frame timeout) where no error can stop "
                             "them (a message handler or a finaliser); ending the run\n",
                             std::chrono::duration<double>(script::ScriptLimits::Timeout()).count());
                EndNow(1);
            }
            continue;
        }
        int expected = 0;
        // A frame past its timeout would never reach its end: the first signal ends the run.
        if (received.compare_exchange_strong(expected, signal) && overrun.count() == 0) {
            std::fputs("slidekit: stopping after this frame (again to stop at once)\n", stderr);
            continue;
        }
        EndNow(128 + received.load());
    }
}
}  // namespace

void SignalQuit::Install() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads started later inherit the mask, so only the waiting thread takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(Wait, signals).detach();
}

int SignalQuit::Received() { return received.load(); }

void SignalQuit::SetTemporaryFolder(const std::string& folder) {
    std::lock_guard lock(folderLock);
    temporaryFolder = folder;
}

}  // namespace slidekit::app
