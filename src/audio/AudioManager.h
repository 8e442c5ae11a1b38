#pragma once
// The audio module. OnInit makes channels 0 to 4 (0 looping); any other channel
// is made when first used and never removed.
//
// Volumes: each volume call sets the channels it names (existing ones only) and
// the manager's volume, which new one-shot channels start with:
//   ChangeVolume(id, v)       channel id, if it exists;  manager volume v if it exists
//   ChangeVolume(type, v)     as ChangeVolume(number);   manager volume v always
//   ChangeBgVolume(v)         channel 0, if it exists;   manager volume v always
//   ChangeExceptBgVolume(v)   every channel but 0;       manager volume unchanged
//   ChangeAllVolume(v)        every channel;             manager volume v
// A channel plays at its volume once one was set, at full volume before.
//
// Clips: a clip is loaded once per name and kept; a name that gives no clip
// (not in the name mapping, no sound at its path, a broken file) logs one error
// and is kept as nothing, so later plays of it do nothing. On one channel the
// latest request wins: a clip still loading when a later one started does not
// play when it arrives.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/IAudioManager.h"
#include "core/modules/ModuleBase.h"
#include "core/async/RoutineOwner.h"

namespace slidekit::resources {
class IResourceManager;
}

namespace slidekit::audio {

class AudioManager : public core::ModuleBase, public IAudioManager, public core::RoutineOwner {
public:
    static constexpr int INIT_CHANNEL_COUNT = 5;
    // One-shot channels are the idle ones above this; new ones start at 12.
    static constexpr std::int32_t SHARED_CHANNEL_FLOOR = 10;

    AudioManager() = default;
    ~AudioManager() override;

    void OnInit() override;

    void SetChannelIgnoreTimeScale(std::int32_t channelId, bool ignore) override;
    core::Task<void> PlayAudio(std::int32_t channelId, std::string clipName) override;
    core::Task<void> PlayAudio(ChannelType channelType, std::string clipName) override;
    core::Task<void> PlayAudioNotReplace(std::string clipName) override;
    void ChangeVolume(std::int32_t channelId, float value) override;
    void ChangeVolume(ChannelType channelType, float value) override;
    void ChangeBgVolume(float value) override;
    void ChangeExceptBgVolume(float value) override;
    void ChangeAllVolume(float value) override;

    // The manager's volume.
    float Volume() const { return volume; }
    // The channel of that id, or null; never creates one.
    IAudioChannel* FindChannel(std::int32_t channelId) const;
    // Existing channel ids, ascending.
    std::vector<std::int32_t> ChannelIds() const;
    // Where clips are loaded from; the module manager's resources manager by default.
    void SetResourceManager(resources::IResourceManager* manager) { resourceManager = manager; }

private:
    void InitChannel(int count);
    AudioChannel& GetChannel(std::int32_t channelId);
    // Sets the volume of an existing channel; false when there is none.
    bool ChangeChannelVolume(std::int32_t channelId, float value);
    core::Task<std::shared_ptr<platform::AudioClip>> GetAudioClip(std::string clipName);
    core::Task<void> PlayOnChannel(std::int32_t channelId, std::string clipName, std::uint64_t request);
    core::Task<void> PlayOnSharedChannel(std::string clipName);
    std::vector<std::shared_ptr<AudioChannel>> ChannelsInOrder() const;
    resources::IResourceManager& Resources();

    float volume = 1.0f;
    mutable std::mutex clipsLock;  // guards clips
    std::map<std::string, std::shared_ptr<platform::AudioClip>> clips;  // null: the name gives no clip
    mutable std::mutex channelsLock;  // guards channels
    std::map<std::int32_t, std::shared_ptr<AudioChannel>> channels;
    std::map<std::int32_t, std::uint64_t> latestRequest;  // per channel, main thread
    resources::IResourceManager* resourceManager = nullptr;
};

}  // namespace slidekit::audio
