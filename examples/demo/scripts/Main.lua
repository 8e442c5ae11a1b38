-- The demo game: sliding-block levels played with the pointer, one after
-- another from the first not yet won. The host runs `require 'Main'`, then
-- Main:Init() once, Main:OnUpdate() every frame and Main:OnTearDown() at the end.
-- A headless run without --frames ends at the host's frame limit; in a window
-- the game runs until it is closed.
local Progress = require 'game.Progress'
local Sound = require 'game.Sound'
local BlockLevel = require 'game.BlockLevel'

Main = {}

function Main:Init()
    print("demo: " .. Application.identifier .. " " .. Application.version)
    self.progress = Progress.Open()
    self.levels = self.progress:Levels("blocks")
    Sound.muted = self.progress:Setting("muted") == "1"
    Sound.StartMusic()
    self.level = self.progress:Current(self.levels)
    if not self.level then
        -- a working copy seeded by an older build may lack the levels
        print("demo: levelsData holds no sliding-block levels")
        return
    end
    self.screen = BlockLevel.Open(self, self.level)
end

function Main:OnUpdate()
end

function Main:OnLateUpdate()
end

function Main:OnLevelWon(level, moves, stars)
    self.progress:RecordWin(level, moves, stars)
end

function Main:OnNextLevel()
    for i, level in ipairs(self.levels) do
        if level.id == self.level.id then
            self.level = self.levels[i + 1] or self.levels[1]
            break
        end
    end
    self.screen:Show(self.level)
end

function Main:OnMuteChanged(muted)
    self.progress:SetSetting("muted", muted and "1" or "0")
end

function Main:OnTearDown()
    print("demo: OnTearDown")
end
