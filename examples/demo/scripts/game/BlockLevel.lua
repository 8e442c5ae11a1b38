-- The sliding-block level screen (template UI/BlockLevel): blocks are dragged
-- along their line with the pointer and snap to the nearest cell they can
-- reach; the lead block leaving by the exit wins the level. Hint asks the
-- solver for the shortest solution and plays its first move.
local BlockBoard = require 'game.BlockBoard'
local LevelScreen = require 'game.LevelScreen'

local BlockLevel = LevelScreen.Define("BlockLevel")

local CELL = 52
local SLIDE_SECONDS = 0.12
local COLORS = {
    lead = { 0.9, 0.3, 0.25 },
    horizontal = { 0.35, 0.6, 0.9 },
    vertical = { 0.95, 0.75, 0.3 },
}

-- The centre of a block placed at x, y, from the board's centre, in canvas units.
local function centre(b, x, y)
    local w = b.horizontal and b.length or 1
    local h = b.horizontal and 1 or b.length
    return (x - 1 + w / 2) * CELL - 3 * CELL, (y - 1 + h / 2) * CELL - 3 * CELL
end

-- Sets the level up from its text: fresh blocks.
function BlockLevel:Start()
    local b = self.behaviour
    b:DestroyChildren(self.ID.Blocks)
    self.board = BlockBoard.Parse(self.level.board)
    self.drag = nil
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
        vb:SetEventOnPointerDown(id, function(v, x, y) v.pressX, v.pressY = v.level:BoardPoint(x, y) end)
        vb:SetEventOnBeginDrag(id, function(v, x, y) v.level:BeginDrag(v, v.level:BoardPoint(x, y)) end)
        vb:SetEventOnDrag(id, function(v, x, y) v.level:Drag(v, v.level:BoardPoint(x, y)) end)
        vb:SetEventOnEndDrag(id, function(v, x, y) v.level:EndDrag(v, v.level:BoardPoint(x, y)) end)
        self.views[block] = view
    end
end

-- Pointer positions arrive in screen pixels; the board's own units are the
-- canvas's, which the scaler stretches to the screen.
function BlockLevel:BoardPoint(x, y)
    return self.behaviour:ScreenPointToLocalPointInRectangle(self.ID.Board, x, y)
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
    self:Moved(string.format("block %s to (%d,%d)", block.letter, block.x, block.y), self.board:Solved())
end

-- The lead block drives out through the exit.
function BlockLevel:Won()
    local lead = self.board:Lead()
    local view = self.views[lead]
    local x, y = centre(lead, lead.x + 3, lead.y)
    view.behaviour:DOLocalMove(view.ID.Block, x, y, 0, 0.3, false, function()
        view.behaviour:SetActive(view.ID.Block, false)
    end)
end

-- Asks the solver for a shortest solution from here; `answer` gets a function
-- playing its first move, or nil.
function BlockLevel:FindHint(answer)
    AISystem.GetInstance():Find(self.board:Words(), 2, 100, self, function(view, steps)
        local step = steps[1]
        if not step then return answer(nil) end
        answer(function()
            local block = view.board:BlockAt(step.nowX, step.nowY)
            local cells = block.horizontal and step.nextX - step.nowX or step.nextY - step.nowY
            print(string.format("demo: hint: block %s by %d", block.letter, cells))
            view:Move(block, cells)
        end)
    end)
end

function BlockLevel:Hide()
    self.drag = nil
    LevelScreen.Screen.Hide(self)
end

return BlockLevel
