/*
 * Simulates the platform SDKs: calls are recorded through SdkCallLog and answers come from
 * settings rather than from real services. JSON text passes through SdkSimulation and ReadServices
 * into ServicesSettings, from which MakeSimulatedSdks builds one set of objects. The simulations
 * that call back share a FrameQueue, and their answers wait there until the set's onFrame ticks
 * it, so a caller that stops calling onFrame gets no more answers. Sdks and SetSdks manage the
 * single installed set. The rest is the URL opener that really starts a program or a browser tab,
 * and the checks for web addresses and local times.
 */
#include "platform/services/SimulatedSdks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <fstream>
#include <cstdio>
#include <regex>
#include <spawn.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

#include "platform/JsonSettings.h"
#include "platform/LogConsole.h"
#include "platform/SdkCallLog.h"

// POSIX leaves this declaration to the program. OpenUrl hands it to posix_spawnp so that the
// started program inherits this process's environment.
extern char** environ;

namespace slidekit::platform::services {

namespace {

using settings::Json;
using settings::NonNegative;
using settings::OnlyKeys;
using settings::Read;
using settings::ReadOptional;

// Leaves the third argument of Write empty; CustomEvent calls Write itself because it puts the
// event's name there.
void Note(std::string_view sdk, std::string_view call, const SdkArgs& args = {}) {
    SdkCallLog::Instance().Write(sdk, call, "", args);
}

// The position in the table is the enum's value: ReadName turns an index into a status and
// DependencyStatusName does the reverse, so the order must follow DependencyStatus. Settings must
// use these exact spellings.
constexpr const char* DEPENDENCY_NAMES[] = {"Available",           "UnavilableDisabled",   "UnavailableInvalid",
                                            "UnavilableMissing",   "UnavailablePermission", "UnavailableUpdaterequired",
                                            "UnavailableUpdating", "UnavailableOther"};
// Ordered by the values of ReviewErrorCode, for the same two-way lookup.
constexpr const char* REVIEW_NAMES[] = {"NoError", "PlayStoreNotFound", "ErrorRequestingFlow", "ErrorLaunchingFlow"};

// Reads an enum by its name in the table, whose length N is deduced from the array. The comparison
// is exact, including case: "UnavailableInvalid" is found at index 2 and becomes the status with
// value 2. An empty name gives the fallback, and an unknown one throws with the full list of
// accepted names.
template <typename Enum, std::size_t N>
Enum ReadName(const Json& object, const char* key, Enum fallback, const char* const (&names)[N], const std::string& where) {
    std::string name;
    Read(object, key, name, where);
    if (name.empty()) return fallback;
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<Enum>(i);
    std::string list;
    for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    throw std::runtime_error(where + ": '" + key + "' must be one of " + list + ", got '" + name + "'");
}

// A century of 365-day years, 3,153,600,000 seconds, as the limit for one clock jump in either
// direction. The check that uses it is written as a negated "within" so that a NaN, which fails
// every comparison, would be refused too.
constexpr double MAX_JUMP_SECONDS = 100.0 * 365 * 24 * 3600;

// Reads a delay counted in frames. A delay of 0 still means the next frame at the earliest,
// because FrameQueue::Schedule raises it to 1.
void Frames(const Json& object, const char* key, int& out, const std::string& where) {
    Read(object, key, out, where);
    NonNegative(out, key, where);
}

// Only the dependency check has an answer to deliver. The other calls are just recorded and change
// no state, so switching collection off does not stop later events from being recorded.
class SimulatedAnalytics : public IAnalyticsSdk {
public:
    SimulatedAnalytics(ServicesSettings::Analytics settings, std::shared_ptr<FrameQueue> queue)
        : settings(settings), queue(std::move(queue)) {}
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override {
        Note("analytics", "checkDependencies");
        DependencyStatus status = settings.dependencyStatus;
        // Captures copies instead of this, so a waiting answer does not depend on this object
        // still existing when it is delivered.
        queue->Schedule(settings.checkFrames, [status, continuation] {
            Note("analytics", "dependenciesChecked", {{"status", std::string(DependencyStatusName(status))}});
            if (continuation) continuation(status);
        });
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        Note("analytics", "setAnalyticsCollectionEnabled", {{"enabled", enabled}});
    }
    void SetSessionTimeoutDuration(std::chrono::seconds duration) override {
        Note("analytics", "setSessionTimeoutDuration", {{"seconds", static_cast<std::int64_t>(duration.count())}});
    }
    void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) override {
        Note("analytics", "logEvent", {{"name", name}, {"parameterName", parameterName}, {"parameterValue", value}});
    }
    void ResetAnalyticsData() override { Note("analytics", "resetAnalyticsData"); }
    void SetUserId(const std::string& userId) override { Note("analytics", "setUserId", {{"userId", userId}}); }
    void SetUserProperty(const std::string& name, const std::string& property) override {
        Note("analytics", "setUserProperty", {{"name", name}, {"property", property}});
    }

private:
    ServicesSettings::Analytics settings;
    std::shared_ptr<FrameQueue> queue;
};

// Needs no queue, since nothing here calls back. The parameters are appended one by one, which
// keeps the caller's order in the record.
class SimulatedEngineAnalytics : public IEngineAnalytics {
public:
    void CustomEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& parameters) override {
        SdkArgs args;
        for (const auto& [key, value] : parameters) args.emplace_back(key, value);
        SdkCallLog::Instance().Write("engineAnalytics", "customEvent", name, args);
    }
};

// The answers are fixed when a call is made and only their delivery is delayed. The query and the
// update flow have separate delays.
class SimulatedAppUpdate : public IAppUpdateSdk {
public:
    SimulatedAppUpdate(ServicesSettings::Update settings, std::shared_ptr<FrameQueue> queue)
        : settings(std::move(settings)), queue(std::move(queue)) {}
    void GetAppUpdateInfo(std::function<void(const AppUpdateInfo&)> done) override {
        Note("update", "getAppUpdateInfo");
        AppUpdateInfo info;
        info.succeeded = settings.querySucceeds;
        info.error = settings.querySucceeds ? "NoError" : settings.queryError;
        // Each flag depends on the one before it, so a contradictory answer cannot be given. With
        // querySucceeds false and both other settings true, the caller still sees updateAvailable
        // false and immediateAllowed false, along with the configured error.
        info.updateAvailable = settings.querySucceeds && settings.updateAvailable;
        info.immediateAllowed = info.updateAvailable && settings.immediateAllowed;
        queue->Schedule(settings.queryFrames, [info, done] {
            Note("update", "appUpdateInfo",
                 {{"succeeded", info.succeeded},
                  {"error", info.error},
                  {"updateAvailable", info.updateAvailable},
                  {"immediateAllowed", info.immediateAllowed}});
            if (done) done(info);
        });
    }
    // The update information is not looked at, so the flow runs whatever the query said. The
    // options only go into the record; flowResult alone decides the outcome.
    void StartUpdate(const AppUpdateInfo&, const AppUpdateOptions& options,
                     std::function<void(const std::string&)> done) override {
        Note("update", "startUpdate",
             {{"type", std::string(options.immediate ? "immediate" : "flexible")},
              {"allowAssetPackDeletion", options.allowAssetPackDeletion}});
        // An absent result stands for a successful update, where `done` is dropped without being
        // called. A present one is an error name that is passed to `done`.
        std::optional<std::string> result = settings.flowResult;
        queue->Schedule(settings.flowFrames, [result, done] {
            if (!result) {
                // A real update replaces the application here; the simulation only records it.
                Note("update", "installed");
                return;
            }
            Note("update", "updateResult", {{"error", *result}});
            if (done) done(*result);
        });
    }

private:
    ServicesSettings::Update settings;
    std::shared_ptr<FrameQueue> queue;
};

// Models the two steps of a review: the information delivered by the request has to be handed to
// the launch.
class SimulatedReview : public IReviewSdk {
public:
    SimulatedReview(ServicesSettings::Review settings, std::shared_ptr<FrameQueue> queue)
        : settings(settings), queue(std::move(queue)) {}
    void RequestReviewFlow(std::function<void(ReviewErrorCode, std::shared_ptr<ReviewInfo>)> done) override {
        Note("review", "requestReviewFlow");
        ReviewErrorCode error = settings.requestError;
        // Counts requests from 1, including those that fail: if the first fails and the second
        // succeeds, the second one's information has id 2.
        int id = ++requests;
        queue->Schedule(settings.requestFrames, [error, id, done] {
            Note("review", "reviewFlowRequested", {{"error", std::string(ReviewErrorCodeName(error))}});
            // A failed request delivers a null pointer. Passing that on to LaunchReviewFlow ends
            // in ErrorLaunchingFlow, whatever launchError is set to.
            if (done) done(error, error == ReviewErrorCode::NoError ? std::make_shared<ReviewInfo>(ReviewInfo{id}) : nullptr);
        });
    }
    // Only the presence of the information matters; its id is not compared with earlier requests.
    void LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info, std::function<void(ReviewErrorCode)> done) override {
        Note("review", "launchReviewFlow");
        // A launch without the information of a request fails, as the SDK's does.
        ReviewErrorCode error = info ? settings.launchError : ReviewErrorCode::ErrorLaunchingFlow;
        queue->Schedule(settings.launchFrames, [error, done] {
            Note("review", "reviewFlowLaunched", {{"error", std::string(ReviewErrorCodeName(error))}});
            if (done) done(error);
        });
    }

private:
    ServicesSettings::Review settings;
    std::shared_ptr<FrameQueue> queue;
    int requests = 0;
};

// Headless, an address is recorded, never opened.
class RecordingUrlOpener : public IUrlOpener {
public:
    void OpenUrl(const std::string& url) override { Note("device", "openUrl", {{"url", url}, {"opened", false}}); }
};

// Computes the time afresh at each call from a base time plus the jumps reached so far, and keeps
// no running total.
class SimulatedClock : public ILocalClock {
public:
    SimulatedClock(ServicesSettings::Clock settings, std::function<std::uint64_t()> frame, std::function<double()> seconds)
        : settings(std::move(settings)), frame(std::move(frame)), seconds(std::move(seconds)) {}
    std::chrono::system_clock::time_point Now() const override {
        using namespace std::chrono;
        system_clock::time_point now = settings.start ? *settings.start : system_clock::now();
        // Elapsed seconds are added only to a configured start. The system clock moves by itself,
        // so adding them there would count the time twice.
        if (settings.start && seconds) now += duration_cast<system_clock::duration>(duration<double>(seconds()));
        const std::uint64_t at = frame ? frame() : 0;
        // Jumps add up and may be listed in any order, since each is tested by itself. With +3600
        // seconds at frame 100 and -60 at frame 200, the clock is 3600 ahead at frame 150 and 3540
        // ahead at frame 250. Without a frame source the frame counts as 0, so only jumps at frame
        // 0 apply.
        for (const auto& [jumpFrame, by] : settings.jumps)
            if (at >= jumpFrame) now += duration_cast<system_clock::duration>(duration<double>(by));
        return now;
    }

private:
    ServicesSettings::Clock settings;
    std::function<std::uint64_t()> frame;
    std::function<double()> seconds;
};

// Owns the installed set. It stays null until the first Sdks or SetSdks call fills it, and being a
// function's static it is ready even for callers that run during static initialization.
std::unique_ptr<PlatformSdks>& Installed() {
    static std::unique_ptr<PlatformSdks> sdks;
    return sdks;
}

// Starts from the defaults of ServicesSettings and overwrites them section by section, so a
// missing section keeps its defaults. A new setting has to be added both to its section's OnlyKeys
// list and to the reads below it. `where` names the section in error messages.
ServicesSettings ReadServices(const Json& root, const std::string& origin) {
    ServicesSettings s;
    if (auto it = root.find("analytics"); it != root.end()) {
        const std::string where = origin + " analytics";
        OnlyKeys(*it, {"dependencyStatus", "checkFrames"}, where);
        s.analytics.dependencyStatus =
            ReadName(*it, "dependencyStatus", s.analytics.dependencyStatus, DEPENDENCY_NAMES, where);
        Frames(*it, "checkFrames", s.analytics.checkFrames, where);
    }
    if (auto it = root.find("update"); it != root.end()) {
        const std::string where = origin + " update";
        OnlyKeys(*it, {"querySucceeds", "queryError", "updateAvailable", "immediateAllowed", "queryFrames", "flowFrames",
                       "flowResult"},
                 where);
        Read(*it, "querySucceeds", s.update.querySucceeds, where);
        Read(*it, "queryError", s.update.queryError, where);
        Read(*it, "updateAvailable", s.update.updateAvailable, where);
        Read(*it, "immediateAllowed", s.update.immediateAllowed, where);
        Frames(*it, "queryFrames", s.update.queryFrames, where);
        Frames(*it, "flowFrames", s.update.flowFrames, where);
        ReadOptional(*it, "flowResult", s.update.flowResult, where);
    }
    if (auto it = root.find("review"); it != root.end()) {
        const std::string where = origin + " review";
        OnlyKeys(*it, {"requestError", "launchError", "requestFrames", "launchFrames"}, where);
        s.review.requestError = ReadName(*it, "requestError", s.review.requestError, REVIEW_NAMES, where);
        s.review.launchError = ReadName(*it, "launchError", s.review.launchError, REVIEW_NAMES, where);
        Frames(*it, "requestFrames", s.review.requestFrames, where);
        Frames(*it, "launchFrames", s.review.launchFrames, where);
    }
    if (auto it = root.find("device"); it != root.end()) {
        const std::string where = origin + " device";
        OnlyKeys(*it, {"version", "identifier", "platform", "systemLanguage"}, where);
        ReadOptional(*it, "version", s.device.version, where);
        ReadOptional(*it, "identifier", s.device.identifier, where);
        ReadOptional(*it, "platform", s.device.platform, where);
        ReadOptional(*it, "systemLanguage", s.device.systemLanguage, where);
    }
    if (auto it = root.find("clock"); it != root.end()) {
        const std::string where = origin + " clock";
        OnlyKeys(*it, {"start", "jumps"}, where);
        std::optional<std::string> start;
        ReadOptional(*it, "start", start, where);
        // Without a start the clock setting is left alone, and SimulatedClock follows the system
        // clock when none is set.
        if (start) {
            std::chrono::system_clock::time_point t;
            if (!ParseLocalTime(*start, t))
                throw std::runtime_error(where + ": 'start' must be a local time \"yyyy-mm-dd hh:mm:ss\" from 1970 to 2100, got '" +
                                         *start + "'");
            s.clock.start = t;
        }
        if (auto jumps = it->find("jumps"); jumps != it->end()) {
            if (!jumps->is_array()) throw std::runtime_error(where + ": 'jumps' must be an array");
            for (const auto& jump : *jumps) {
                const std::string at = where + " jump";
                OnlyKeys(jump, {"frame", "seconds"}, at);
                // Read as a signed number so that a negative frame can be caught. Cast straight to
                // unsigned, -1 would become 18446744073709551615, a frame no run reaches.
                std::int64_t frame = 0;
                double by = 0;
                Read(jump, "frame", frame, at);
                Read(jump, "seconds", by, at);
                if (frame < 0) throw std::runtime_error(at + ": 'frame' must not be negative");
                // The clock counts nanoseconds in 64 bits: a century either way is plenty.
                if (!(std::abs(by) <= MAX_JUMP_SECONDS))
                    throw std::runtime_error(at + ": 'seconds' must be within a century either way");
                s.clock.jumps.emplace_back(static_cast<std::uint64_t>(frame), by);
            }
        }
    }
    if (auto it = root.find("store"); it != root.end()) {
        const std::string where = origin + " store";
        OnlyKeys(*it, {"address", "publishedVersion", "versionFrame"}, where);
        Read(*it, "address", s.store.address, where);
        ReadOptional(*it, "publishedVersion", s.store.publishedVersion, where);
        // Begins with the default, so that the write-back below preserves it if the read stores
        // nothing. The signed type lets a negative frame be caught before the cast.
        std::int64_t frame = static_cast<std::int64_t>(s.store.versionFrame);
        Read(*it, "versionFrame", frame, where);
        if (frame < 0) throw std::runtime_error(where + ": 'versionFrame' must not be negative");
        s.store.versionFrame = static_cast<std::uint64_t>(frame);
        // Checked whenever the section is present, even if it gives no address, so the default
        // address has to pass as well.
        if (!IsOpenableWebAddress(s.store.address))
            throw std::runtime_error(where + ": 'address' must be an http or https address, got '" + s.store.address + "'");
    }
    return s;
}

}  // namespace

// A value outside the enum, such as one cast from an integer, gets the catch-all name. A negative
// value becomes a huge index in the cast and so fails the same range check.
const char* DependencyStatusName(DependencyStatus status) {
    auto i = static_cast<std::size_t>(status);
    return i < std::size(DEPENDENCY_NAMES) ? DEPENDENCY_NAMES[i] : "UnavailableOther";
}

// Values beyond the table are reported as a launch error, by the same range check as above.
const char* ReviewErrorCodeName(ReviewErrorCode code) {
    auto i = static_cast<std::size_t>(code);
    return i < std::size(REVIEW_NAMES) ? REVIEW_NAMES[i] : "ErrorLaunchingFlow";
}

// IsDone is fixed to True because the text describes a finished query. A default AppUpdateInfo
// gives "AppUpdateInfoOperation(IsDone: True, IsSuccessful: True, Error: NoError,
// UpdateAvailability: UpdateNotAvailable, ImmediateAllowed: False)".
std::string AppUpdateInfo::OperationText() const {
    std::string text = "AppUpdateInfoOperation(IsDone: True, IsSuccessful: ";
    text += succeeded ? "True" : "False";
    text += ", Error: " + error;
    text += ", UpdateAvailability: ";
    text += updateAvailable ? "UpdateAvailable" : "UpdateNotAvailable";
    text += ", ImmediateAllowed: ";
    text += immediateAllowed ? "True" : "False";
    return text + ")";
}

FrameQueue::FrameQueue(std::function<std::uint64_t()> frameSource) : frameSource(std::move(frameSource)) {}

// Without an outside frame source the queue's own count of Tick calls serves as the frame number.
std::uint64_t FrameQueue::Frame() const { return frameSource ? frameSource() : ticks; }

// The delay is at least one frame, and `deliver` is only stored here, so a callback cannot run
// inside the call that asked for it. Scheduled at frame 10, a delay of 0 is due at frame 11 and a
// delay of 3 at frame 13.
void FrameQueue::Schedule(int frames, std::function<void()> deliver) {
    pending.push_back({Frame() + static_cast<std::uint64_t>(std::max(frames, 1)), std::move(deliver)});
}

// Delivers what is due in the order it was scheduled, not by due frame. The comparison is "at or
// before now", so entries whose frame was skipped are still delivered, just later.
void FrameQueue::Tick() {
    ++ticks;
    const std::uint64_t now = Frame();
    // Due entries are moved out and erased before any of them runs, because a delivery may call
    // Schedule and grow `pending`, which would invalidate a loop over it. Moving an entry leaves
    // its `due` number intact, so the erase below still finds it.
    std::vector<Pending> due;
    for (auto& p : pending)
        if (p.due <= now) due.push_back(std::move(p));
    std::erase_if(pending, [now](const Pending& p) { return p.due <= now; });
    // A delivery may schedule more: those wait for a later tick.
    for (auto& p : due) p.deliver();
}

std::unique_ptr<PlatformSdks> MakeSimulatedSdks(const ServicesSettings& settings,
                                                std::function<std::uint64_t()> frameSource,
                                                std::function<double()> seconds) {
    // Copies frameSource, since the clock takes it by move further down; moving it here would
    // leave the clock without frames. Sharing one queue keeps all the simulated answers in a
    // single order.
    auto queue = std::make_shared<FrameQueue>(frameSource);
    auto sdks = std::make_unique<PlatformSdks>();
    sdks->analytics = std::make_shared<SimulatedAnalytics>(settings.analytics, queue);
    sdks->engineAnalytics = std::make_shared<SimulatedEngineAnalytics>();
    sdks->appUpdate = std::make_shared<SimulatedAppUpdate>(settings.update, queue);
    sdks->review = std::make_shared<SimulatedReview>(settings.review, queue);
    sdks->urlOpener = std::make_shared<RecordingUrlOpener>();
    sdks->clock = std::make_shared<SimulatedClock>(settings.clock, std::move(frameSource), std::move(seconds));
    // The lambda holds its own share of the queue, so ticking works even if the SDK objects have
    // been released.
    sdks->onFrame = [queue] { queue->Tick(); };
    return sdks;
}

// Builds the default simulations on first use. The reference is valid only until the next SetSdks
// call, which destroys the set it points to, so it should be fetched anew rather than kept.
PlatformSdks& Sdks() {
    auto& sdks = Installed();
    if (!sdks) sdks = MakeSimulatedSdks({});
    return *sdks;
}

void SetSdks(std::unique_ptr<PlatformSdks> sdks) {
    if (sdks) {
        // The members filled in from here share one new queue, and the default onFrame is what
        // ticks it.
        auto defaults = MakeSimulatedSdks({});
        if (!sdks->analytics) sdks->analytics = defaults->analytics;
        if (!sdks->engineAnalytics) sdks->engineAnalytics = defaults->engineAnalytics;
        if (!sdks->appUpdate) sdks->appUpdate = defaults->appUpdate;
        if (!sdks->review) sdks->review = defaults->review;
        if (!sdks->urlOpener) sdks->urlOpener = defaults->urlOpener;
        if (!sdks->clock) sdks->clock = defaults->clock;
        if (!sdks->onFrame) sdks->onFrame = defaults->onFrame;
    }
    // Storing null is the reset: the next Sdks call finds nothing installed and builds new
    // defaults.
    Installed() = std::move(sdks);
}

bool IsOpenableWebAddress(const std::string& url) {
    std::string lower;
    for (char c : url) {
        // Plain char may be signed. Without the cast, UTF-8 bytes above 0x7f could be negative, be
        // refused as control characters, or reach tolower with a value it does not accept.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
        lower += static_cast<char>(std::tolower(u));
    }
    std::size_t hostAt;
    if (lower.rfind("https://", 0) == 0) hostAt = 8;
    else if (lower.rfind("http://", 0) == 0) hostAt = 7;
    else return false;
    // The lowercase copy has one character for each one in the address, so an offset found in it
    // also fits the address itself.
    return hostAt < url.size() && url[hostAt] != '/';
}

#ifdef __EMSCRIPTEN__
namespace {
// A page opens the address in a new tab of the browser (which may ask the player first).
EM_JS(int, OpenInBrowser, (const char* url), { return window.open(UTF8ToString(url), '_blank', 'noopener') ? 1 : 0; });
}  // namespace
#endif

void SystemUrlOpener::OpenUrl(const std::string& url) {
    // Checked before anything is started, so other schemes are recorded as not opened and go no
    // further.
    if (!IsOpenableWebAddress(url)) {
        Note("device", "openUrl", {{"url", url}, {"opened", false}});
        Log::Warning("OpenUrl: only http and https addresses are opened: " + url);
        return;
    }
#ifdef __EMSCRIPTEN__
    Note("device", "openUrl", {{"url", url}, {"opened", OpenInBrowser(url.c_str()) != 0}});
#else
    // The address is one argument of a fixed program: no shell ever reads it.
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH. Failure comes back as a non-zero return value, not through
    // errno.
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // "opened" means that the program was started, not that it managed to show the address.
    Note("device", "openUrl", {{"url", url}, {"opened", failed == 0}});
    if (failed) {
        Log::Warning("OpenUrl: cannot start " + program + " for " + url);
        return;
    }
    // Waits for the program to exit and collects it, so no zombie process is left behind. The
    // caller is held up until then, and the exit status is not examined.
    int status = 0;
    waitpid(pid, &status, 0);
#endif
}

// Reads "yyyy-mm-dd hh:mm:ss" in the device's time zone. `out` is written only on success, so a
// refused text leaves the caller's value unchanged.
bool ParseLocalTime(const std::string& text, std::chrono::system_clock::time_point& out) {
    // The whole text must match, which guarantees that the sscanf below finds all six numbers.
    static const std::regex FORM(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    if (!std::regex_match(text, FORM)) return false;
    std::tm local{};
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                &local.tm_min, &local.tm_sec);
    // Keeps the numbers as written, because mktime rewrites its argument. For "2023-02-30" mktime
    // gives 2 March, whose month 3 differs from the 2 asked for, so the text is refused.
    const std::tm asked = local;
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // Lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    std::time_t seconds = std::mktime(&local);
    // mktime carries over what is out of range (13th month, 32nd day): such a date is refused.
    // The clock counts nanoseconds in 64 bits (up to 2262): years past 2100 would overflow
    // once the run's time and a century of jumps are added.
    if (asked.tm_year < 1970 || asked.tm_year > 2100) return false;
    // The hour, minute and second are checked by range, not against mktime's result, since mktime
    // may shift an hour that a daylight saving change skips.
    if (seconds == static_cast<std::time_t>(-1) || local.tm_year + 1900 != asked.tm_year ||
        local.tm_mon + 1 != asked.tm_mon || local.tm_mday != asked.tm_mday || asked.tm_hour > 23 ||
        asked.tm_min > 59 || asked.tm_sec > 59)
        return false;
    out = std::chrono::system_clock::from_time_t(seconds);
    return true;
}

// `option` begins the error messages, and together with the path it becomes the origin that
// FromJson puts in its own.
SdkSimulation SdkSimulation::FromFile(const std::string& path, const std::string& option) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(option + ": cannot read '" + path + "'");
    std::stringstream text;
    text << in.rdbuf();
    return FromJson(text.str(), option + " '" + path + "'");
}

SdkSimulation SdkSimulation::FromJson(const std::string& text, const std::string& origin) {
    Json root = settings::ParseObject(text, origin);
    OnlyKeys(root, {"ads", "analytics", "update", "review", "device", "clock", "store"}, origin);
    SdkSimulation simulation;
    // The ads settings have a reader of their own that takes text, so this section is turned back
    // into JSON text for it.
    if (auto it = root.find("ads"); it != root.end())
        simulation.ads = ads::SimulatedSettings::FromJson(it->dump(), origin + " ads");
    simulation.services = ReadServices(root, origin);
    return simulation;
}

}  // namespace slidekit::platform::services
