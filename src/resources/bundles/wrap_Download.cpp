// Download for scripts:
//   local d = Download.New("https://cdn.example/levels.pack", Download.updatePath .. "levels.pack", "42")
//   d:Start(function() print("done", d.len) end, function(err) print("failed", err) end)
//   d:Stop()
// Once started, the engine updates it once per frame (after the web requests are
// polled) until it is done; the script need not keep a reference meanwhile.
// Read-only fields: progress, isDone, error (nil unless it failed), maxlen, len,
// index, url, path, savePath, version, state (a DownloadState value).
#include <lua.hpp>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/EngineHost.h"
#include "resources/bundles/Download.h"
#include "resources/bundles/Versions.h"
#include "resources/wrap_Resources.h"
#include "script/LuaBind.h"

namespace slidekit::resources {

namespace {

using script::Args;

// The engine handler that updates one started download. A download has at most
// one active driver; the record goes when its handler does (finished, or its host gone).
struct Driver;
// Neither pointer owns anything. An entry stays valid because the handler that owns the Driver
// holds the Download too, and the Driver's destructor takes the entry out.
std::map<const Download*, Driver*> drivers;

struct Driver {
    const Download* key = nullptr;
    // Turns false once the download is done, which may be before the Driver itself is destroyed.
    // In between, a new Start must not count on this driver.
    bool active = true;
    ~Driver() {
        // The record may already belong to a newer driver: when a finished download is started
        // again before its old driver is destroyed, the map entry is overwritten. Without the
        // comparison the old driver would erase its successor's record, and a further Start would
        // add a second handler.
        if (auto it = drivers.find(key); it != drivers.end() && it->second == this) drivers.erase(it);
    }
};

void DriveEachFrame(const std::shared_ptr<Download>& download) {
    // Starting a download that is already being driven adds no second handler, which would update
    // it twice a frame. An inactive driver does not count, and a new one is made.
    if (auto it = drivers.find(download.get()); it != drivers.end() && it->second->active) return;
    auto* host = platform::EngineHost::Current();
    // Thrown before anything is recorded, so a failed call leaves no entry in the map.
    if (!host) throw std::runtime_error("Download.Start: no engine host runs frames to update it");
    auto driver = std::make_shared<Driver>();
    driver->key = download.get();
    drivers[download.get()] = driver.get();
    // Shared with the handler, which reads its id from here when it ends; the value is only known
    // once AddPhaseHandler returns.
    auto id = std::make_shared<platform::EngineHost::HandlerId>(0);
    *id = host->AddPhaseHandler(platform::FramePhase::Continuations, -150, "Downloads", [download, driver, id, host] {
        // A call that still arrives after the driver has finished does nothing.
        if (!driver->active) return;
        download->Update();
        // The flag is read a second time because Update can run script functions; if this handler
        // was run again from inside them and finished there, the ending below must not happen
        // twice.
        if (!download->isDone() || !driver->active) return;
        // Cleared before the handler is removed, so that a Start from now on makes a new driver
        // even while this one's record is still in the map.
        driver->active = false;
        // The lines after this still use the captured download, so the captures have to outlive
        // the removal until this call returns.
        host->RemovePhaseHandler(*id);
        // The script's functions are let go, so a function that holds the download is no cycle.
        download->completed = nullptr;
        download->failed = nullptr;
    });
}

int New(lua_State* L) {
    Args args(L);
    // Has to be owned by a shared pointer from the beginning, since Start calls shared_from_this.
    // The arguments count from 1 here because New has no object before them; in Start they begin
    // at 2.
    auto download = std::make_shared<Download>(args.String(1, "url"), args.String(2, "savePath"),
                                               args.String(3, "version"));
    script::PushShared(L, std::move(download));
    return 1;
}

int Start(lua_State* L) {
    Args args(L);
    auto& self = args.Self<Download>();
    std::optional<script::ScriptFunction> completed = args.OptionalFunction(2, "completed");
    std::optional<script::ScriptFunction> failed = args.OptionalFunction(3, "failed");
    // Functions from an earlier Start are dropped first, so Start() without arguments does not
    // call the old ones. Both arguments have been read by now, so a wrong one raises with the
    // earlier functions still in place.
    self.completed = nullptr;
    self.failed = nullptr;
    if (completed)
        self.completed = [fn = *completed] {
            // The function is called frames later and may no longer exist by then.
            if (fn.Alive()) fn.Call();
        };
    if (failed)
        self.failed = [fn = *failed](const std::string& error) {
            if (fn.Alive()) fn.Call({error});
        };
    // The handler captures this owning reference, which is what keeps a running download alive
    // when the script drops its own.
    auto download = self.shared_from_this();
    // Comes before self.Start() because it throws when there is no engine host; the download is
    // then not started at all, instead of started and never updated.
    DriveEachFrame(download);
    self.Start();
    return 0;
}

int Stop(lua_State* L) {
    // Leaves the driver alone: the handler goes on until it finds isDone() true after an update.
    Args(L).Self<Download>().Stop();
    return 0;
}

const Download& Self(lua_State* L) { return Args(L).Self<Download>(); }

int progress(lua_State* L) {
    lua_pushnumber(L, Self(L).progress());
    return 1;
}
int isDone(lua_State* L) {
    lua_pushboolean(L, Self(L).isDone());
    return 1;
}
int error(lua_State* L) {
    const auto& e = Self(L).error();
    if (e)
        lua_pushlstring(L, e->data(), e->size());
    else
        lua_pushnil(L);
    return 1;
}
int maxlen(lua_State* L) {
    lua_pushinteger(L, Self(L).maxlen());
    return 1;
}
int len(lua_State* L) {
    lua_pushinteger(L, Self(L).len());
    return 1;
}
int index(lua_State* L) {
    lua_pushinteger(L, Self(L).index());
    return 1;
}
int PushText(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}
int url(lua_State* L) { return PushText(L, Self(L).url); }
int path(lua_State* L) { return PushText(L, Self(L).path); }
int savePath(lua_State* L) { return PushText(L, Self(L).savePath); }
int version(lua_State* L) { return PushText(L, Self(L).version); }
int state(lua_State* L) {
    // The same numbers as in the global DownloadState table, so scripts can compare d.state ==
    // DownloadState.Completed.
    lua_pushinteger(L, static_cast<lua_Integer>(Self(L).state()));
    return 1;
}

// A static property, so no object is read from the stack; the folder is asked for again on each
// read.
int updatePath(lua_State* L) { return PushText(L, Versions::UpdateFolder()); }

const luaL_Reg methods[] = {
    {"Start", Start},
    {"Stop", Stop},
    {nullptr, nullptr},
};

const luaL_Reg properties[] = {
    {"progress", progress}, {"isDone", isDone}, {"error", error}, {"maxlen", maxlen},
    {"len", len},           {"index", index},   {"url", url},     {"path", path},
    {"savePath", savePath}, {"version", version}, {"state", state}, {nullptr, nullptr},
};

const luaL_Reg statics[] = {
    {"New", New},
    {nullptr, nullptr},
};

const luaL_Reg staticProperties[] = {
    {"updatePath", updatePath},
    {nullptr, nullptr},
};

const script::FunctionDoc docs[] = {
    {"New", "url: string, savePath: string, version: string", "Download", "A resumable download of url into savePath."},
    {"Start", "completed: function?, failed: function?", "", "Starts or resumes it; completed() or failed(message) in a later frame."},
    {"Stop", "", "", "Stops it; the part already written is kept for a resume."},
    {"progress", "", "number", "0 to 1."},
    {"isDone", "", "boolean", "Whether it has ended."},
    {"error", "", "string?", "Why it failed; nil unless it did."},
    {"maxlen", "", "integer", "The length the server gave, in bytes."},
    {"len", "", "integer", "The bytes written so far."},
    {"index", "", "integer", "The byte it resumes from."},
    {"url", "", "string", "Where it downloads from."},
    {"path", "", "string", "The file it writes while it runs."},
    {"savePath", "", "string", "The file it ends up in."},
    {"version", "", "string", "The version it was made for."},
    {"state", "", "integer", "Its DownloadState."},
    {"updatePath", "", "string", "The writable folder for update packs, ending in /."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenDownload(lua_State* L) {
    script::RegisterClass<Download>(L, script::ClassDef{"Download", methods, properties, statics, staticProperties, docs});
    // Room for the four names below; the values come from the enum itself, so the table follows it
    // if the numbers change.
    lua_createtable(L, 0, 4);
    for (auto [name, value] : {std::pair{"HeadRequest", DownloadState::HeadRequest},
                               std::pair{"BodyRequest", DownloadState::BodyRequest},
                               std::pair{"FinishRequest", DownloadState::FinishRequest},
                               std::pair{"Completed", DownloadState::Completed}}) {
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        // Pops the number and leaves the table on top, ready for the next name.
        lua_setfield(L, -2, name);
    }
    // Pops the table, so the stack is left as it was before the table was made.
    lua_setglobal(L, "DownloadState");
}

}  // namespace slidekit::resources
