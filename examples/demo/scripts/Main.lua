-- The demo game's entry module. The host runs `require 'Main'`, then calls
-- Main:Init() once, Main:OnUpdate() and Main:OnLateUpdate() every frame, and
-- Main:OnTearDown() at shutdown.
local Board = require 'game.Board'
local Score = require 'game.Score'
local Progress = require 'game.Progress'
local Solvers = require 'game.Solvers'
local LevelPanel = require 'game.LevelPanel'
local Sound = require 'game.Sound'

Main = {}

function Main:Init()
    print("demo: Init")
    self.board = Board.new(4, 4)
    self.score = Score.new()
    self.frame = 0
    print("demo: board " .. self.board:Describe())
    self.progress = Progress.Open()
    self.level = self.progress:Report()
    Solvers.Start(self)
    Sound.StartMusic()
    LevelPanel.Open(function(panel)
        self.panel = panel
        print("demo: level panel bound, parts " .. table.concat(panel:Parts(), ", "))
        local title = panel.behaviour:GetSceneObject(panel.ID.Title)
        print("demo: the title object is " .. title.name .. ", id " .. panel.NAME[panel.ID.Title])
        -- the board pops in: up past its size and back, then the completion gets the bound table
        panel.behaviour:DOScaleSequence(panel.ID.Board, {1.1, 0.2, 1.0, 0.2}, 0.5, 0.5, 1, 1, function(view)
            print("demo: the board popped in (" .. tostring(view == panel) .. ")")
        end)
    end)
    -- a frame callback of the loop manager, removed after its third call
    local ticks = 0
    local function tick()
        ticks = ticks + 1
        if ticks == 3 then
            Modules.loopManager:RemoveUpdate(tick)
            print("demo: loop callback ran 3 times and removed itself")
        end
    end
    Modules.loopManager:AddUpdate(tick)
end

function Main:OnUpdate()
    self.frame = self.frame + 1
    -- one move every 10 frames, so the log stays readable
    if self.frame % 10 == 0 then
        local moved = self.board:SlideRandom(self.frame)
        if moved then Sound.Move() end
        self.score:Add(moved and 10 or 0)
        print(string.format("demo: frame %d moved=%s score=%d", self.frame, tostring(moved), self.score.points))
    end
    -- a short session: the game ends the run itself after 60 frames of play
    if self.frame == 60 then
        print("demo: " .. Application.identifier .. " " .. Application.version .. " quits")
        Application.Quit()
    end
end

function Main:OnLateUpdate()
end

function Main:OnTearDown()
    print(string.format("demo: OnTearDown after %d frames, score %d", self.frame, self.score.points))
    self.progress:Record(self.level, self.score.points, "Player 'One'")
end
