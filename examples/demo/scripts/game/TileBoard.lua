-- A number-tile board: order x order cells row by row from the top, 0 the
-- blank. A tile next to the blank (not diagonally) slides into it; the board is
-- solved when the tiles read 1, 2, ... in order with the blank last.
local TileBoard = {}
TileBoard.__index = TileBoard

-- Reads the level text: the numbers row by row from the top, separated by spaces.
function TileBoard.Parse(text, order)
    local cells = {}
    for n in text:gmatch("%d+") do cells[#cells + 1] = tonumber(n) end
    assert(#cells == order * order, "a tile board of order " .. order .. " has " .. order * order .. " cells, got " .. #cells)
    return setmetatable({ order = order, cells = cells }, TileBoard)
end

-- Row and column (from 0, row 0 at the top) of cell `i` (from 1).
function TileBoard:RowColumn(i)
    return (i - 1) // self.order, (i - 1) % self.order
end

function TileBoard:Blank()
    for i, n in ipairs(self.cells) do
        if n == 0 then return i end
    end
end

-- Slides the tile at cell `i` into the blank when they are neighbours; the
-- cell it came from (now the blank), or nil when it cannot move.
function TileBoard:Slide(i)
    local blank = self:Blank()
    local r, c = self:RowColumn(i)
    local br, bc = self:RowColumn(blank)
    if math.abs(r - br) + math.abs(c - bc) ~= 1 then return nil end
    self.cells[blank], self.cells[i] = self.cells[i], 0
    return blank
end

function TileBoard:Solved()
    local last = #self.cells
    for i, n in ipairs(self.cells) do
        if n ~= (i == last and 0 or i) then return false end
    end
    return true
end

return TileBoard
