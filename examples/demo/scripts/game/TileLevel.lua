-- The number-tile level screen (template UI/TileLevel): a tap on a tile next
-- to the blank slides it there; the tiles in order win the level. Hint asks the
-- tile search, on a worker, for a shortest solution and plays its first move.
local TileBoard = require 'game.TileBoard'
local LevelScreen = require 'game.LevelScreen'

local TileLevel = LevelScreen.Define("TileLevel")

local BOARD = 312
local SLIDE_SECONDS = 0.1

-- The centre of cell `i` from the board's centre, in canvas units.
function TileLevel:CellCentre(i)
    local cell = BOARD / self.board.order
    local r, c = self.board:RowColumn(i)
    return (c + 0.5) * cell - BOARD / 2, BOARD / 2 - (r + 0.5) * cell
end

-- Sets the level up from its text: fresh tiles.
function TileLevel:Start()
    local b = self.behaviour
    b:DestroyChildren(self.ID.Tiles)
    self.board = TileBoard.Parse(self.level.board, self.level.size)
    local cell = BOARD / self.board.order
    self.views = {}  -- by tile number
    for i, n in ipairs(self.board.cells) do
        if n ~= 0 then
            local view = { level = self, number = n }
            view.behaviour = b:CreateChildSync(self.ID.Tiles, "Tile")
            view.behaviour:BindScript(view)
            view.behaviour:BindSceneObject()
            local vb, id = view.behaviour, view.ID.Tile
            vb:SetSizeDelta(id, cell - 6, cell - 6)
            vb:SetText(view.ID.Number, tostring(n))
            local x, y = self:CellCentre(i)
            vb:SetLocalPosition(id, x, y, 0)
            vb:SetButtonEvent(id, function(v) v.level:Tap(v.number) end)
            self.views[n] = view
        end
    end
end

-- Taps wait while the search works, so its answer fits the board.
function TileLevel:Tap(number)
    if self.won or self.busy then return end
    local at
    for i, n in ipairs(self.board.cells) do
        if n == number then at = i end
    end
    local to = self.board:Slide(at)
    if not to then return end
    local view = self.views[number]
    local x, y = self:CellCentre(to)
    view.behaviour:DOLocalMove(view.ID.Tile, x, y, 0, SLIDE_SECONDS, false, nil)
    local r, c = self.board:RowColumn(to)
    self:Moved(string.format("tile %d to row %d column %d", number, r + 1, c + 1), self.board:Solved())
end

function TileLevel:FindHint(answer)
    NumberBlockAISystem.Instance:FindMinMovesAsync(self.board.cells, self, function(view, minMoves, steps)
        local step = steps[1]
        if not step then return answer(nil) end
        answer(function()
            print(string.format("demo: hint: tile %d", step.tile))
            view:Tap(step.tile)
        end)
    end)
end

return TileLevel
