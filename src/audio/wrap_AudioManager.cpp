// AudioManager for scripts, reached as Modules.audioManager:
//   local audio = Modules.audioManager
//   audio:PlayAudio(ChannelType.BG, "bgm")      -- by type, or by number: audio:PlayAudio(3, "click")
//   audio:PlayAudioNotReplace("coin")          -- overlapping one-shots on channels 12 and up
//   audio:ChangeVolume(ChannelType.Effect, 0.5) -- a type also sets the manager's volume; a number
//   audio:ChangeAllVolume(0)                    -- only when that channel exists
//   audio:SetChannelIgnoreTimeScale(0, true)
// ChannelType.BG, .UI and .Effect are values of their own (their number is .value),
// so a type and a plain channel number choose different volume rules.
#include "audio/AudioManager.h"
#include "audio/wrap_Audio.h"
#include "core/modules/ModuleManager.h"
#include "script/LuaBind.h"

namespace slidekit::audio {

namespace {

using script::Args;

// Wrapping the enum in a struct makes scripts hold an object instead of an integer, which is what
// lets ChannelArgument tell ChannelType.Effect from a plain 2.
struct ChannelTypeValue {
    ChannelType type;
};
// Scripts are given pointers to these three objects, so they have static storage and outlive every
// call that pushes them.
ChannelTypeValue bgValue{ChannelType::BG}, uiValue{ChannelType::UI}, effectValue{ChannelType::Effect};

AudioManager& Self(const Args& args) { return args.Self<AudioManager>(); }

// Argument 2 of the calls that take a channel number or a ChannelType.
struct Channel {
    // The channel number in both cases; for a type it is the enum's value.
    std::int32_t id;
    // True when the script passed a ChannelType. Only ChangeVolume looks at it.
    bool isType;
};
Channel ChannelArgument(lua_State* L, const Args& args) {
    // The object test comes first and yields null for anything else. ChannelType.Effect gives {2,
    // true}, the number 2 gives {2, false}.
    if (auto* value = script::ToObject<ChannelTypeValue>(L, 2)) return {static_cast<std::int32_t>(value->type), true};
    // This accepts only numbers Lua stores as integers: 3 passes, while 3.0 and the string "3" go
    // on to the failure below.
    if (lua_isinteger(L, 2)) return {args.Int32(2, "channel"), false};
    // Fail must not return, since there is no Channel to give back after it.
    args.Fail(2, "channel", "an integer or a ChannelType");
}

int SetChannelIgnoreTimeScale(lua_State* L) {
    Args args(L);
    // This call takes a number only; a script holding a ChannelType passes its .value.
    Self(args).SetChannelIgnoreTimeScale(args.Int32(2, "channelId"), args.Boolean(3, "ignore"));
    return 0;
}
int PlayAudio(lua_State* L) {
    Args args(L);
    auto& manager = Self(args);
    // Playing ignores isType: ChannelType.BG and 0 both reach the manager's overload for numbers
    // with id 0.
    Channel channel = ChannelArgument(L, args);
    (void)manager.PlayAudio(channel.id, args.String(3, "clipName"));
    // The task is dropped and nothing is pushed, so a script gets no word of when, or whether, the
    // clip starts.
    return 0;
}
int PlayAudioNotReplace(lua_State* L) {
    Args args(L);
    (void)Self(args).PlayAudioNotReplace(args.String(2, "clipName"));
    // As with PlayAudio, the task is dropped; the script does not learn which channel was picked
    // either.
    return 0;
}
int ChangeVolume(lua_State* L) {
    Args args(L);
    auto& manager = Self(args);
    Channel channel = ChannelArgument(L, args);
    float value = args.Float(3, "volume");
    // The cast back to ChannelType selects the overload, and with it the volume rule. Passing
    // channel.id in both cases would compile but lose the type's rule: with no channel 2,
    // ChannelType.Effect still sets the manager's volume, while the number 2 changes nothing.
    if (channel.isType) manager.ChangeVolume(static_cast<ChannelType>(channel.id), value);
    else manager.ChangeVolume(channel.id, value);
    return 0;
}
int ChangeBgVolume(lua_State* L) {
    Args args(L);
    Self(args).ChangeBgVolume(args.Float(2, "volume"));
    return 0;
}
int ChangeExceptBgVolume(lua_State* L) {
    Args args(L);
    Self(args).ChangeExceptBgVolume(args.Float(2, "volume"));
    return 0;
}
int ChangeAllVolume(lua_State* L) {
    Args args(L);
    Self(args).ChangeAllVolume(args.Float(2, "volume"));
    return 0;
}

int ModulesAudioManager(lua_State* L) {
    // Looked up on the getter's call, so OpenAudio can run before the audio module exists.
    script::PushObject(L, core::ModuleManager::GetModule<AudioManager>());
    return 1;
}

// The manager's two PlayAudio overloads, and likewise its two ChangeVolume ones, share one script
// name each; the C function sorts them out from argument 2.
const luaL_Reg methods[] = {
    {"SetChannelIgnoreTimeScale", SetChannelIgnoreTimeScale},
    {"PlayAudio", PlayAudio},
    {"PlayAudioNotReplace", PlayAudioNotReplace},
    {"ChangeVolume", ChangeVolume},
    {"ChangeBgVolume", ChangeBgVolume},
    {"ChangeExceptBgVolume", ChangeExceptBgVolume},
    {"ChangeAllVolume", ChangeAllVolume},
    {nullptr, nullptr},
};

// Pushes the shared object rather than its number, so the value keeps its type when a script hands
// it back to PlayAudio or ChangeVolume.
int BG(lua_State* L) {
    script::PushObject(L, &bgValue);
    return 1;
}
int UI(lua_State* L) {
    script::PushObject(L, &uiValue);
    return 1;
}
int Effect(lua_State* L) {
    script::PushObject(L, &effectValue);
    return 1;
}
int Value(lua_State* L) {
    // Turns the wrapper back into its number: ChannelType.Effect.value is 2.
    lua_pushinteger(L, static_cast<lua_Integer>(Args(L).Self<ChannelTypeValue>().type));
    return 1;
}

// These are read from the class and yield the objects; the list after it is read from such an
// object and yields its number.
const luaL_Reg channelTypes[] = {{"BG", BG}, {"UI", UI}, {"Effect", Effect}, {nullptr, nullptr}};
const luaL_Reg channelTypeProperties[] = {{"value", Value}, {nullptr, nullptr}};

// Both classes below are registered with this one table, so it holds the rows for the manager's
// functions as well as for the ChannelType names.
const script::FunctionDoc docs[] = {
    {"SetChannelIgnoreTimeScale", "channelId: integer, ignore: boolean", "", "Whether the channel plays on while the game's time scale is 0."},
    {"PlayAudio", "channel: integer|ChannelType, clipName: string", "", "Plays the clip on the channel, replacing what it played."},
    {"PlayAudioNotReplace", "clipName: string", "", "Plays a one-shot on a free channel from 12 up, overlapping others."},
    {"ChangeVolume", "channel: integer|ChannelType, volume: number", "", "Sets a channel's volume (a type also sets the manager's volume of that type)."},
    {"ChangeBgVolume", "volume: number", "", "The background music's volume."},
    {"ChangeExceptBgVolume", "volume: number", "", "Every channel's volume but the music's."},
    {"ChangeAllVolume", "volume: number", "", "Every channel's volume."},
    {"value", "", "integer", "The channel number of the type."},
    {"BG", "", "ChannelType", "The background music's channel type."},
    {"UI", "", "ChannelType", "The interface sounds' channel type."},
    {"Effect", "", "ChannelType", "The sound effects' channel type."},
    {nullptr, nullptr, nullptr, nullptr},
};

const script::FunctionDoc moduleDoc = {"audioManager", "", "AudioManager?", "The audio module (nil before start-up)."};

}  // namespace

void OpenAudio(lua_State* L) {
    // ChannelType has no methods: it fills the property slot with value and the static slot with
    // the three names. AudioManager does the reverse, with methods only.
    script::RegisterClass<ChannelTypeValue>(
        L, script::ClassDef{"ChannelType", nullptr, channelTypeProperties, nullptr, channelTypes, docs});
    script::RegisterClass<AudioManager>(L, script::ClassDef{"AudioManager", methods, nullptr, nullptr, nullptr, docs});
    // Scripts reach the manager through this property; its getter pushes an AudioManager, the
    // class registered just before.
    script::AddStaticProperty(L, "Modules", "audioManager", ModulesAudioManager, &moduleDoc);
}

}  // namespace slidekit::audio
