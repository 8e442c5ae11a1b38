-- The demo game: a list of sliding-block and number-tile levels; a level
-- chosen there is played with the pointer, and a win offers the next level or
-- the way back to the list. The host runs `require 'Main'`, then Main:Init()
-- once, Main:OnUpdate() every frame and Main:OnTearDown() at the end. The game
-- runs until the player quits (the list's Quit button, or closing the window);
-- a headless run without --frames also ends at the host's frame limit.
local Progress = require 'game.Progress'
local Sound = require 'game.Sound'
local BlockLevel = require 'game.BlockLevel'
local TileLevel = require 'game.TileLevel'
local LevelList = require 'game.LevelList'
local Ads = require 'game.Ads'

-- Hints a new player starts with; more are paid for with rewarded videos.
local FREE_HINTS = 3
local SCREENS = { blocks = BlockLevel, tiles = TileLevel }

Main = {}

function Main:Init()
    print("demo: " .. Application.identifier .. " " .. Application.version)
    self.progress = Progress.Open()
    self.levels = self.progress:Levels()
    Sound.muted = self.progress:Setting("muted") == "1"
    Sound.StartMusic()
    self.hints = tonumber(self.progress:Setting("hints")) or FREE_HINTS
    Ads.Init()
    if #self.levels == 0 then
        -- a working copy seeded by an older build may lack the levels
        print("demo: levelsData holds no levels")
        return
    end
    self.screens = {}
    self.list = LevelList.Open(self, self.levels)
    self:ShowList()
end

function Main:OnUpdate()
end

function Main:OnLateUpdate()
end

-- The list, scrolled to the first level not won.
function Main:ShowList()
    if self.screen then self.screen:Hide() end
    self.screen = nil
    local won = self.progress:Won()
    self.list:Show(self.progress:Current(self.levels, won), won)
end

-- After a win the next level opens behind an interstitial.
function Main:OnLevelChosen(level)
    self:AfterBreak(function() self:Play(level) end)
end

function Main:AfterBreak(go)
    -- on a device the ad covers the screen; here presses still arrive meanwhile
    if self.onBreak then return end
    if not self.breakDue then return go() end
    self.breakDue, self.onBreak = false, true
    Ads.BetweenLevels(function()
        self.onBreak = false
        go()
    end)
end

-- Each kind of level has its screen, made at its first level and kept.
function Main:Play(level)
    self.level = level
    Modules.analyticsManager:LogEvent("level_start", "level", tostring(level.id))
    self.list:Hide()
    local screen = self.screens[level.kind]
    if self.screen and self.screen ~= screen then self.screen:Hide() end
    if screen then
        screen:Show(level)
    else
        screen = SCREENS[level.kind].Open(self, level)
        self.screens[level.kind] = screen
    end
    self.screen = screen
end

function Main:OnLevelWon(level, moves, stars)
    Modules.analyticsManager:LogEvent("level_win", "level", tostring(level.id))
    self.progress:RecordWin(level, moves, stars)
    self.breakDue = true
end

-- The level after the one played, of either kind; after the last one, the list.
function Main:OnNextLevel()
    for i, level in ipairs(self.levels) do
        if level.id == self.level.id and self.levels[i + 1] then
            local next = self.levels[i + 1]
            return self:AfterBreak(function() self:Play(next) end)
        end
    end
    self:ShowList()
end

function Main:HintsLeft()
    return self.hints
end

-- Takes one hint for `level`: true when the player had one. Without, a rewarded
-- video pays for one, and `paid` runs once it has been earned.
function Main:TakeHint(level, paid)
    if self.hints == 0 then
        Ads.PayForHint(function()
            self:SetHints(self.hints + 1)
            paid()
        end)
        return false
    end
    self:SetHints(self.hints - 1)
    Modules.analyticsManager:LogEvent("hint", "level", tostring(level.id))
    return true
end

function Main:SetHints(hints)
    self.hints = hints
    self.progress:SetSetting("hints", tostring(hints))
end

function Main:OnBackToList()
    self:ShowList()
end

function Main:OnMuteChanged(muted)
    self.progress:SetSetting("muted", muted and "1" or "0")
end

function Main:OnQuit()
    print("demo: quit")
    Application.Quit()
end

function Main:OnTearDown()
    print("demo: OnTearDown")
end
