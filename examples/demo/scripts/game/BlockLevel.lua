-- The sliding-block level screen (template UI/BlockLevel): blocks are dragged
-- along their line with the pointer and snap to the nearest cell they can
-- reach; the lead block leaving by the exit wins the level. Hint asks the
-- solver for the shortest solution and plays its first move.
local BlockBoard = require 'game.BlockBoard'
local Sound = require 'game.Sound'

local BlockLevel = {}
BlockLevel.__index = BlockLevel

local CELL = 52
local SLIDE_SECONDS = 0.12
local COLORS = {
    lead = { 0.9, 0.3, 0.25 },
    horizontal = { 0.35, 0.6, 0.9 },
    vertical = { 0.95, 0.75, 0.3 },
}

-- Stars for a win: three at the fewest moves, two within twice as many.
function BlockLevel.Stars(moves, minMoves)
    if moves <= minMoves then return 3 end
    if moves <= 2 * minMoves then return 2 end
    return 1
end

-- The centre of a block placed at x, y, from the board's centre, in pixels.
local function centre(b, x, y)
    local w = b.horizontal and b.length or 1
    local h = b.horizontal and 1 or b.length
    return (x - 1 + w / 2) * CELL - 3 * CELL, (y - 1 + h / 2) * CELL - 3 * CELL
end

-- Opens the screen on `level` (a levels row); `game` hears OnLevelWon(level,
-- moves, stars) and OnNextLevel().
function BlockLevel.Open(game, level)
    local self = setmetatable({ game = game, level = level }, BlockLevel)
    Modules.resourceManager:InstantiateSceneObjectWithCallback("BlockLevel", function(root)
        self.root = root
        self.behaviour = root:GetComponent("LuaBehaviour")
        self.behaviour:BindScript(self)
        self.behaviour:BindSceneObject()
        self.behaviour:SetAllButtonEvent()
        self.behaviour:SetAllButtonAudio(Sound.CLICK_CHANNEL, "click")
        self:ShowMute()
        self:Start()
    end)
    return self
end

-- Sets the level up from its text: fresh blocks, no moves.
function BlockLevel:Start()
    local b = self.behaviour
    b:DestroyChildren(self.ID.Blocks)
    b:SetActive(self.ID.Won, false)
    b:SetActive(self.ID.Next, false)
    self.board = BlockBoard.Parse(self.level.board)
    self.moves, self.won, self.busy, self.drag, self.hintsWanted = 0, false, false, nil, 0
    self.views = {}
    for _, block in ipairs(self.board.blocks) do
        local view = { level = self, block = block }
        view.behaviour = b:CreateChildSync(self.ID.Blocks, "Block")
        view.behaviour:BindScript(view)
        view.behaviour:BindSceneObject()
        local vb, id = view.behaviour, view.ID.Block
        local w = block.horizontal and block.length or 1
        local h = block.horizontal and 1 or block.length
        vb:SetSizeDelta(id, w * CELL - 6, h * CELL - 6)
        local c = block.lead and COLORS.lead or block.horizontal and COLORS.horizontal or COLORS.vertical
        vb:SetImageColor(id, c[1], c[2], c[3], 1)
        local x, y = centre(block, block.x, block.y)
        vb:SetLocalPosition(id, x, y, 0)
        -- the press, not where the drag was recognised, is where the travel counts from
        vb:SetEventOnPointerDown(id, function(v, x, y) v.pressX, v.pressY = x, y end)
        vb:SetEventOnBeginDrag(id, function(v, x, y) v.level:BeginDrag(v, x, y) end)
        vb:SetEventOnDrag(id, function(v, x, y) v.level:Drag(v, x, y) end)
        vb:SetEventOnEndDrag(id, function(v, x, y) v.level:EndDrag(v, x, y) end)
        self.views[block] = view
    end
    b:SetText(self.ID.Title, "Level " .. self.level.id)
    self:ShowMoves()
    print(string.format("demo: level %d (blocks, fewest moves %d) started", self.level.id, self.level.minMoves))
end

function BlockLevel:ShowMoves()
    self.behaviour:SetText(self.ID.Moves, string.format("Moves %d  (best %d)", self.moves, self.level.minMoves))
end

function BlockLevel:ShowMute()
    self.behaviour:SetText(self.ID.MuteLabel, Sound.muted and "Sound off" or "Sound on")
end

-- The pointer's travel along the block's line, in cells, within what it can reach.
function BlockLevel:DragOffset(x, y)
    local d = self.drag
    local travel = (d.view.block.horizontal and x - d.startX or y - d.startY) / CELL
    return math.max(d.low, math.min(d.high, travel))
end

function BlockLevel:BeginDrag(view, x, y)
    if self.won or self.busy then return end
    local low, high = self.board:Range(view.block)
    self.drag = { view = view, startX = view.pressX or x, startY = view.pressY or y, low = low, high = high }
end

function BlockLevel:Drag(view, x, y)
    local d = self.drag
    if not d or d.view ~= view then return end
    local block, offset = view.block, self:DragOffset(x, y)
    local cx, cy = centre(block, block.x, block.y)
    if block.horizontal then cx = cx + offset * CELL else cy = cy + offset * CELL end
    view.behaviour:SetLocalPosition(view.ID.Block, cx, cy, 0)
end

function BlockLevel:EndDrag(view, x, y)
    local d = self.drag
    if not d or d.view ~= view then return end
    local offset = self:DragOffset(x, y)
    self.drag = nil
    local steps = offset < 0 and -math.floor(-offset + 0.5) or math.floor(offset + 0.5)
    self:Move(view.block, steps)
end

-- Slides a block by `steps` cells (0 puts it back) with a tween; a real move
-- counts, sounds, and may win the level.
function BlockLevel:Move(block, steps)
    local moved = self.board:Slide(block, steps)
    local view = self.views[block]
    local x, y = centre(block, block.x, block.y)
    view.behaviour:DOLocalMove(view.ID.Block, x, y, 0, SLIDE_SECONDS, false, nil)
    if not moved then return end
    self.moves = self.moves + 1
    self:ShowMoves()
    Sound.Slide()
    print(string.format("demo: move %d, block %s to (%d,%d)", self.moves, block.letter, block.x, block.y))
    if self.board:Solved() then self:Win() end
end

function BlockLevel:Win()
    self.won = true
    local lead = self.board:Lead()
    local view = self.views[lead]
    local x, y = centre(lead, lead.x + 3, lead.y)
    -- the lead block drives out through the exit, then the result shows
    view.behaviour:DOLocalMove(view.ID.Block, x, y, 0, 0.3, false, function()
        view.behaviour:SetActive(view.ID.Block, false)
    end)
    local stars = BlockLevel.Stars(self.moves, self.level.minMoves)
    local b = self.behaviour
    b:SetActive(self.ID.Won, true)
    b:SetText(self.ID.WonText, string.format("Solved in %d moves!", self.moves))
    for i = 1, 3 do
        local lit = i <= stars
        b:SetImageColor(self.ID["Star" .. i], lit and 1 or 0.4, lit and 0.8 or 0.4, lit and 0.2 or 0.4, 1)
    end
    b:SetActive(self.ID.Next, true)
    b:DOScaleSequence(self.ID.Won, { 1.1, 0.15, 1.0, 0.1 }, 0.6, 0.6, 1, 1, nil)
    Sound.Win()
    print(string.format("demo: level %d won in %d moves, %d star(s)", self.level.id, self.moves, stars))
    self.game:OnLevelWon(self.level, self.moves, stars)
end

-- Presses while the solver works are kept: each plays one more move when the
-- answer before it has arrived.
function BlockLevel:OnClick_Hint()
    if self.won then return end
    self.hintsWanted = self.hintsWanted + 1
    if not self.busy then self:AskHint() end
end

function BlockLevel:AskHint()
    self.busy = true
    AISystem.GetInstance():Find(self.board:Words(), 2, 100, self, function(view, steps)
        view.busy = false
        view.hintsWanted = view.hintsWanted - 1
        local step = steps[1]
        if not step or view.won then
            print("demo: hint: no solution from here")
            view.hintsWanted = 0
            return
        end
        local block = view.board:BlockAt(step.nowX, step.nowY)
        local cells = block.horizontal and step.nextX - step.nowX or step.nextY - step.nowY
        print(string.format("demo: hint: block %s by %d", block.letter, cells))
        view:Move(block, cells)
        if view.hintsWanted > 0 and not view.won then view:AskHint() end
    end)
end

function BlockLevel:OnClick_Restart()
    if self.busy then return end
    self:Start()
end

function BlockLevel:OnClick_Mute()
    Sound.SetMuted(not Sound.muted)
    self:ShowMute()
    self.game:OnMuteChanged(Sound.muted)
end

function BlockLevel:OnClick_Next()
    self.game:OnNextLevel()
end

-- Shows another level on the same screen.
function BlockLevel:Show(level)
    self.level = level
    self:Start()
end

return BlockLevel
