-- Fails in its first frame callback, as a script with a mistake does.
Main = {}

function Main:Init()
end

function Main:OnUpdate()
    local settings = nil
    return settings.volume
end
