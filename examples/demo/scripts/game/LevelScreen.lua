-- What the level screens share: the moves line, the hint button, the win panel
-- with its stars, Restart, the sound toggle, Next, and the ways back to the
-- list. A screen is made by LevelScreen.Define(templateName) and adds Start()
-- (set the level up), FindHint(answer) and its own play; `game` hears
-- OnLevelWon(level, moves, stars), OnNextLevel(), OnBackToList(),
-- OnMuteChanged(muted) and is asked TakeHint(level, paid) and HintsLeft().
local Sound = require 'game.Sound'
local Screens = require 'game.Screens'

local LevelScreen = {}

-- Stars for a win: three at the fewest moves, two within twice as many.
function LevelScreen.Stars(moves, minMoves)
    if moves <= minMoves then return 3 end
    if moves <= 2 * minMoves then return 2 end
    return 1
end

-- The shared methods, for a screen that extends one of them.
local Screen = {}
LevelScreen.Screen = Screen

function LevelScreen.Define(template)
    local class = { template = template }
    class.__index = class
    for name, f in pairs(Screen) do class[name] = f end
    -- Opens the screen on `level` (a levels row).
    function class.Open(game, level)
        local self = setmetatable({ game = game, level = level }, class)
        Screens.Open(template, self, function()
            self:ShowMute()
            self:Begin()
        end)
        return self
    end
    return class
end

-- Fresh state for the level: the win panel hidden, no moves, then the screen's Start.
function Screen:Begin()
    local b = self.behaviour
    b:SetActive(self.ID.Won, false)
    b:SetActive(self.ID.Next, false)
    b:SetActive(self.ID.ToList, false)
    self.moves, self.won, self.busy, self.hintsWanted = 0, false, false, 0
    b:SetText(self.ID.Title, "Level " .. self.level.id)
    self:Start()
    self:ShowMoves()
    self:ShowHints()
    print(string.format("demo: level %d (%s, fewest moves %d) started", self.level.id, self.level.kind, self.level.minMoves))
end

function Screen:ShowMoves()
    self.behaviour:SetText(self.ID.Moves, string.format("Moves %d  (best %d)", self.moves, self.level.minMoves))
end

function Screen:ShowHints()
    local left = self.game:HintsLeft()
    self.behaviour:SetText(self.ID.HintLabel, left > 0 and string.format("Hint (%d)", left) or "Hint: video")
end

-- A hint costs one of the player's hints, or a rewarded video when none are
-- left. Presses while the solver works are kept: each plays one more move when
-- the answer before it has arrived.
function Screen:OnClick_Hint()
    if self.won then return end
    local level = self.level
    -- a paid hint is kept for later when the player has left the level meanwhile
    local paid = self.game:TakeHint(level, function()
        if not self.won and not self.hidden and self.level == level then self:OnClick_Hint() end
    end)
    self:ShowHints()
    if not paid then return end
    self.hintsWanted = self.hintsWanted + 1
    if not self.busy then self:AskHint() end
end

function Screen:AskHint()
    self.busy = true
    self:FindHint(function(play)
        self.busy = false
        self.hintsWanted = self.hintsWanted - 1
        if not play or self.won then
            print("demo: hint: no solution from here")
            self.hintsWanted = 0
            return
        end
        play()
        if self.hintsWanted > 0 and not self.won then self:AskHint() end
    end)
end

function Screen:ShowMute()
    self.behaviour:SetText(self.ID.MuteLabel, Sound.muted and "Sound off" or "Sound on")
end

-- Counts a real move (`what` says which), and wins when it `solved` the level.
function Screen:Moved(what, solved)
    self.moves = self.moves + 1
    self:ShowMoves()
    Sound.Slide()
    print(string.format("demo: move %d, %s", self.moves, what))
    if solved then self:Win() end
end

-- The win panel with its stars; the screen's own Won(), if any, animates the board.
function Screen:Win()
    self.won = true
    if self.Won then self:Won() end
    local stars = LevelScreen.Stars(self.moves, self.level.minMoves)
    local b = self.behaviour
    b:SetActive(self.ID.Won, true)
    b:SetText(self.ID.WonText, string.format("Solved in %d moves!", self.moves))
    Screens.ShowStars(self, stars)
    b:SetActive(self.ID.Next, true)
    b:SetActive(self.ID.ToList, true)
    b:DOScaleSequence(self.ID.Won, { 1.1, 0.15, 1.0, 0.1 }, 0.6, 0.6, 1, 1, nil)
    Sound.Win()
    print(string.format("demo: level %d won in %d moves, %d star(s)", self.level.id, self.moves, stars))
    self.game:OnLevelWon(self.level, self.moves, stars)
end

function Screen:OnClick_Restart()
    if self.busy then return end
    self:Begin()
end

function Screen:OnClick_Mute()
    Sound.SetMuted(not Sound.muted)
    self:ShowMute()
    self.game:OnMuteChanged(Sound.muted)
end

function Screen:OnClick_Next()
    self.game:OnNextLevel()
end

function Screen:OnClick_ToList()
    self.game:OnBackToList()
end

function Screen:OnClick_Back()
    if self.busy then return end
    self.game:OnBackToList()
end

-- Shows the screen again on `level`.
function Screen:Show(level)
    self.level = level
    self.hidden = false
    self.behaviour:SetActive(self.ID[self.template], true)
    self:ShowMute()
    self:Begin()
end

function Screen:Hide()
    self.hidden = true
    self.behaviour:SetActive(self.ID[self.template], false)
end

return LevelScreen
