#pragma once
// Ctrl-C and SIGTERM while a game runs: the first asks the game to quit after the
// frame, so its tear-down runs (games save there) and the temporary copy is removed;
// a second ends the process at once, still removing the copy. The exit code is then
// 128 + the signal (130, 143). A frame already past its frame timeout ends at the
// first signal. The same thread ends the run (exit 1) when scripts stay past the
// frame timeout, by a second or by the timeout itself, where its error cannot
// reach them (an endless message handler or finaliser).
#include <string>

namespace slidekit::app {

class SignalQuit {
public:
    // Call before any thread starts: the signals are taken by a thread of their own.
    static void Install();
    // The first signal received, or 0.
    static int Received();
    // The folder a second signal removes before ending ("" for none).
    static void SetTemporaryFolder(const std::string& folder);
};

}  // namespace slidekit::app
