/*
 * Plays named clips on numbered channels, loading each clip through the resources manager and
 * caching the result. A play request starts a coroutine that waits for GetAudioClip and then hands
 * the clip to a channel, either the one asked for or an idle shared one. The channel and clip maps
 * have a lock each, held only around map access and never across an await or a call into a
 * channel. Volume calls act on existing channels, while playing creates what it needs.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <stdexcept>

#include "core/modules/ModuleManager.h"
#include "platform/LogConsole.h"
#include "platform/store/StoreAssets.h"
#include "resources/IResourceManager.h"

namespace slidekit::audio {

using platform::AudioClip;

// Coroutines use the maps and locks of this object, so they are stopped before the members are
// destroyed.
AudioManager::~AudioManager() { StopRoutines(); }

void AudioManager::OnInit() {
    InitChannel(INIT_CHANNEL_COUNT);
    ModuleBase::OnInit();
}

void AudioManager::InitChannel(int count) {
    for (std::int32_t id = 0; id < count; ++id) GetChannel(id);
}

AudioChannel& AudioManager::GetChannel(std::int32_t channelId) {
    {
        std::lock_guard lock(channelsLock);
        if (auto it = channels.find(channelId); it != channels.end()) return *it->second;
    }
    // Made outside the lock: it touches the scene.
    auto channel = std::make_shared<AudioChannel>(channelId, false);
    // Goes through SetLoop because the constructor only stores its flag and would leave the source
    // itself not looping.
    if (channelId == 0) channel->SetLoop(true);
    std::lock_guard lock(channelsLock);
    // The lock was released while the channel was made, so the id may have been added meanwhile.
    // emplace then keeps the existing entry, and the caller gets that one.
    return *channels.emplace(channelId, std::move(channel)).first->second;
}

IAudioChannel* AudioManager::FindChannel(std::int32_t channelId) const {
    std::lock_guard lock(channelsLock);
    auto it = channels.find(channelId);
    return it == channels.end() ? nullptr : it->second.get();
}

std::vector<std::int32_t> AudioManager::ChannelIds() const {
    std::lock_guard lock(channelsLock);
    std::vector<std::int32_t> ids;
    for (auto& [id, channel] : channels) ids.push_back(id);
    return ids;
}

std::vector<std::shared_ptr<AudioChannel>> AudioManager::ChannelsInOrder() const {
    std::lock_guard lock(channelsLock);
    std::vector<std::shared_ptr<AudioChannel>> ordered;
    // Copies the pointers so callers can use the channels without holding the lock. The map is
    // sorted by id, so back() is the highest.
    for (auto& [id, channel] : channels) ordered.push_back(channel);
    return ordered;
}

resources::IResourceManager& AudioManager::Resources() {
    // A manager given through SetResourceManager takes precedence; otherwise the lookup happens on
    // first need and is remembered. GetAudioClip calls this inside its try, so the throw becomes a
    // logged clip failure.
    if (!resourceManager) resourceManager = core::ModuleManager::GetModule<resources::IResourceManager>();
    if (!resourceManager) throw std::logic_error("AudioManager: there is no resources manager to load clips with");
    return *resourceManager;
}

core::Task<std::shared_ptr<AudioClip>> AudioManager::GetAudioClip(std::string clipName) {
    {
        std::lock_guard lock(clipsLock);
        // Tests for the entry, not for a non-null clip, so a name known to give nothing returns at
        // once without another load or log line.
        if (auto it = clips.find(clipName); it != clips.end()) co_return it->second;
    }
    std::shared_ptr<AudioClip> clip;
    std::string failure;
    try {
        auto asset = co_await Resources().LoadAsync<AudioClip>(clipName);
        asset->Retain();  // clips stay for the life of the process
        clip = std::dynamic_pointer_cast<AudioClip>(asset->asset());
        if (!clip) failure = "no sound at its path";
    } catch (const core::TaskCancelled&) {
        // Cancelling says nothing about the clip, so it leaves before the name is cached and a
        // later request can load it.
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) platform::Log::ErrorFormat("AudioManager: clip '{0}' plays nothing: {1}", {clipName, failure});
    {
        std::lock_guard lock(clipsLock);
        clips.emplace(clipName, clip);  // a load that finished first keeps its entry
    }
    co_return clip;
}

core::Task<void> AudioManager::PlayAudio(std::int32_t channelId, std::string clipName) {
    // Numbered here, before the coroutine starts, so numbers follow the order of the calls. Two
    // requests on channel 0 get 1 and 2; if clip 1 arrives last, it finds 2 stored and is not
    // played.
    std::uint64_t request = ++latestRequest[channelId];
    return StartRoutine(PlayOnChannel(channelId, std::move(clipName), request));
}

core::Task<void> AudioManager::PlayAudio(ChannelType channelType, std::string clipName) {
    return PlayAudio(static_cast<std::int32_t>(channelType), std::move(clipName));
}

core::Task<void> AudioManager::PlayOnChannel(std::int32_t channelId, std::string clipName, std::uint64_t request) {
    auto clip = co_await StartRoutine(GetAudioClip(clipName));
    // A later request on this channel has started (and may be playing already).
    if (latestRequest[channelId] != request) co_return;
    GetChannel(channelId).PlayClip(clip);
}

core::Task<void> AudioManager::PlayAudioNotReplace(std::string clipName) {
    return StartRoutine(PlayOnSharedChannel(std::move(clipName)));
}

core::Task<void> AudioManager::PlayOnSharedChannel(std::string clipName) {
    auto clip = co_await StartRoutine(GetAudioClip(clipName));
    // Taken after the load, so channels made while waiting are considered too.
    auto ordered = ChannelsInOrder();
    for (auto& channel : ordered) {
        if (channel->ChannelId() > SHARED_CHANNEL_FLOOR && !channel->Playing()) {
            channel->PlayClip(clip);
            co_return;
        }
    }
    // With only channels 0 to 4 this gives max(11, 4) + 1 = 12; if 12 exists and is busy, max(11,
    // 12) + 1 = 13. Going above the highest id ensures a new channel rather than a busy one.
    std::int32_t highest = ordered.empty() ? 0 : ordered.back()->ChannelId();
    AudioChannel& channel = GetChannel(std::max(SHARED_CHANNEL_FLOOR + 1, highest) + 1);
    // Set before it plays, so the sound starts at the manager's volume.
    channel.SetVolume(volume);
    channel.PlayClip(clip);
}

bool AudioManager::ChangeChannelVolume(std::int32_t channelId, float value) {
    auto* channel = FindChannel(channelId);
    if (!channel) return false;
    channel->SetVolume(value);
    return true;
}

void AudioManager::ChangeVolume(std::int32_t channelId, float value) {
    if (ChangeChannelVolume(channelId, value)) volume = value;
}

void AudioManager::ChangeVolume(ChannelType channelType, float value) {
    ChangeVolume(static_cast<std::int32_t>(channelType), value);
    volume = value;
}

void AudioManager::ChangeBgVolume(float value) {
    ChangeChannelVolume(0, value);
    volume = value;
}

void AudioManager::ChangeExceptBgVolume(float value) {
    // Works on a snapshot, so channels created later do not get this value.
    for (auto& channel : ChannelsInOrder())
        if (channel->ChannelId() != 0) channel->SetVolume(value);
}

void AudioManager::ChangeAllVolume(float value) {
    for (auto& channel : ChannelsInOrder()) channel->SetVolume(value);
    volume = value;
}

void AudioManager::SetChannelIgnoreTimeScale(std::int32_t channelId, bool ignore) {
    // Unlike the volume calls, this creates the channel when it does not exist yet.
    GetChannel(channelId).IgnoreTimeScale(ignore);
}

}  // namespace slidekit::audio
