#pragma once
// Script glue of the audio module: AudioManager (Modules.audioManager) and ChannelType.
struct lua_State;

namespace slidekit::audio {

void OpenAudio(lua_State* L);

}  // namespace slidekit::audio
