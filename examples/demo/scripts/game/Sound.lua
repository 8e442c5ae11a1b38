-- The demo's sound: looping music on the background channel, clicks on the
-- interface channel, slides and the win as overlapping one-shots. Muting sets
-- every channel's volume to 0, so nothing plays until it is switched back.
-- Hear a run with: slidekit run examples/demo --audio-out demo.wav
local Sound = { muted = false, CLICK_CHANNEL = 1 }

function Sound.StartMusic()
    Modules.audioManager:PlayAudio(ChannelType.BG, "music")
    Sound.SetMuted(Sound.muted)
end

function Sound.SetMuted(muted)
    Sound.muted = muted
    Modules.audioManager:ChangeAllVolume(muted and 0 or 1)
end

function Sound.Slide()
    Modules.audioManager:PlayAudioNotReplace("slide")
end

function Sound.Win()
    Modules.audioManager:PlayAudioNotReplace("win")
end

return Sound
