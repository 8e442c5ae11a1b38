#include "SignalQuit.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace slidekit::app {

namespace {
std::atomic<int> received{0};
std::mutex folderLock;  // guards temporaryFolder
std::string temporaryFolder;

// Signals arrive here by sigwait, not in a handler, so what follows may allocate and
// touch the file system.
void Wait(sigset_t signals) {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        int expected = 0;
        if (received.compare_exchange_strong(expected, signal)) {
            std::fputs("slidekit: stopping after this frame (again to stop at once)\n", stderr);
            continue;
        }
        {
            std::lock_guard lock(folderLock);
            std::error_code ec;
            if (!temporaryFolder.empty()) std::filesystem::remove_all(temporaryFolder, ec);
        }
        std::_Exit(128 + received.load());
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
