-- The demo's sound: looping music on the background channel and a short
-- effect for every move. Hear a run with: slidekit run examples/demo --audio-out demo.wav
local Sound = {}

function Sound.StartMusic()
    Modules.audioManager:PlayAudio(ChannelType.BG, "music")
    Modules.audioManager:ChangeBgVolume(0.8)
end

function Sound.Move()
    Modules.audioManager:PlayAudioNotReplace("slide")
end

return Sound
