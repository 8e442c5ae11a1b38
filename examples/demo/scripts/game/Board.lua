-- A small sliding-tile board: numbers 1..n-1 and one gap.
local Board = {}
Board.__index = Board

function Board.new(width, height)
    local self = setmetatable({ width = width, height = height, cells = {} }, Board)
    for i = 1, width * height - 1 do self.cells[i] = i end
    self.cells[width * height] = 0
    self.gap = width * height
    return self
end

function Board:Describe()
    return string.format("%dx%d, gap at %d", self.width, self.height, self.gap)
end

-- Moves a neighbour of the gap into it; the choice is a fixed function of seed.
function Board:SlideRandom(seed)
    local x, y = (self.gap - 1) % self.width, (self.gap - 1) // self.width
    local options = {}
    if x > 0 then options[#options + 1] = self.gap - 1 end
    if x < self.width - 1 then options[#options + 1] = self.gap + 1 end
    if y > 0 then options[#options + 1] = self.gap - self.width end
    if y < self.height - 1 then options[#options + 1] = self.gap + self.width end
    if #options == 0 then return false end
    local from = options[seed % #options + 1]
    self.cells[self.gap], self.cells[from] = self.cells[from], 0
    self.gap = from
    return true
end

return Board
