-- A sliding-block board as the level screen plays it: blocks on a 6x6 grid,
-- x from 1 (left) and y from 1 (bottom), each block placed by its lowest,
-- leftmost cell. The lead block leaves by the right edge of its row.
local BlockBoard = {}
BlockBoard.__index = BlockBoard

BlockBoard.SIZE = 6

-- Reads the level text: 36 cells row by row from the top, '.' empty, 'A' the
-- lead block, other capitals blocks. Blocks keep the order their first cell is
-- read in, the order the solver breaks ties by.
function BlockBoard.Parse(text)
    local n = BlockBoard.SIZE
    assert(#text == n * n, "a block board has " .. n * n .. " cells, got " .. #text)
    local byLetter, blocks = {}, {}
    for i = 1, #text do
        local c = text:sub(i, i)
        if c ~= "." then
            local x, y = (i - 1) % n + 1, n - (i - 1) // n
            local b = byLetter[c]
            if not b then
                b = { letter = c, lead = c == "A", cells = {} }
                byLetter[c] = b
                blocks[#blocks + 1] = b
            end
            b.cells[#b.cells + 1] = { x = x, y = y }
        end
    end
    for _, b in ipairs(blocks) do
        b.length = #b.cells
        b.horizontal = b.cells[1].y == b.cells[#b.cells].y
        b.x, b.y = b.cells[1].x, b.cells[1].y
        for _, cell in ipairs(b.cells) do
            b.x, b.y = math.min(b.x, cell.x), math.min(b.y, cell.y)
        end
        b.cells = nil
    end
    return setmetatable({ blocks = blocks }, BlockBoard)
end

-- The cells a block covers, as x, y pairs.
local function covered(b)
    local cells = {}
    for k = 0, b.length - 1 do
        cells[#cells + 1] = b.horizontal and { b.x + k, b.y } or { b.x, b.y + k }
    end
    return cells
end

function BlockBoard:Occupant(x, y)
    for _, b in ipairs(self.blocks) do
        for _, c in ipairs(covered(b)) do
            if c[1] == x and c[2] == y then return b end
        end
    end
    return nil
end

-- How far the block can slide back (a negative number) and forward along its
-- line before a wall or another block stops it.
function BlockBoard:Range(b)
    local dx, dy = b.horizontal and 1 or 0, b.horizontal and 0 or 1
    local function free(x, y)
        if x < 1 or y < 1 or x > BlockBoard.SIZE or y > BlockBoard.SIZE then return false end
        local o = self:Occupant(x, y)
        return o == nil or o == b
    end
    local back, forward = 0, 0
    while free(b.x - (back + 1) * dx, b.y - (back + 1) * dy) do back = back + 1 end
    while free(b.x + (b.length - 1 + forward + 1) * dx, b.y + (b.length - 1 + forward + 1) * dy) do
        forward = forward + 1
    end
    return -back, forward
end

-- Slides the block by `steps` cells along its line, within its range; false
-- (and nothing moved) when the slide is blocked or empty.
function BlockBoard:Slide(b, steps)
    local low, high = self:Range(b)
    if steps == 0 or steps < low or steps > high then return false end
    if b.horizontal then b.x = b.x + steps else b.y = b.y + steps end
    return true
end

function BlockBoard:Lead()
    for _, b in ipairs(self.blocks) do
        if b.lead then return b end
    end
end

-- The lead block touches the right edge: it can leave.
function BlockBoard:Solved()
    local lead = self:Lead()
    return lead.x + lead.length - 1 == BlockBoard.SIZE
end

-- The board words the solver reads: the occupancy word (cell x, y is bit
-- 6(x-1) + y-1), then per block lead, horizontal, vertical, length, y and x bits.
function BlockBoard:Words()
    local words = { 0 }
    for _, b in ipairs(self.blocks) do
        words[#words + 1] = (b.lead and 1 or 0) + (b.horizontal and 2 or 4) + b.length * 8 + b.y * 64 + b.x * 512
        for _, c in ipairs(covered(b)) do
            words[1] = words[1] | (1 << (6 * (c[1] - 1) + c[2] - 1))
        end
    end
    return words
end

-- The block whose lowest, leftmost cell is at x, y (how the solver names a move).
function BlockBoard:BlockAt(x, y)
    for _, b in ipairs(self.blocks) do
        if b.x == x and b.y == y then return b end
    end
end

return BlockBoard
