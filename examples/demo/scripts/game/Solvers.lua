-- The two puzzle solvers as a level screen uses them: the shortest solution of a
-- sliding-block level (found on a worker, delivered at a later frame) and a
-- random number-tile puzzle with its minimum number of moves.
local Solvers = {}

-- A sliding-block level as the board words: the occupancy word, then one word per
-- block (bits: lead, horizontal, vertical, length in 3-5, y in 6-8, x in 9-11).
local function block(x, y, length, horizontal, vertical, lead)
    return (lead and 1 or 0) + (horizontal and 2 or 0) + (vertical and 4 or 0) + length * 8 + y * 64 + x * 512
end

local function cells(words)
    local occupancy = 0
    for i = 2, #words do
        local w = words[i]
        local length, y, x = (w >> 3) & 7, (w >> 6) & 7, (w >> 9) & 7
        local width = (w & 2) ~= 0 and length or 1
        local height = (w & 4) ~= 0 and length or 1
        for cx = x, x + width - 1 do
            for cy = y, y + height - 1 do occupancy = occupancy | (1 << (6 * (cx - 1) + cy - 1)) end
        end
    end
    words[1] = occupancy
    return words
end

function Solvers.Start(owner)
    -- The lead block (row 3) must pass a vertical block in column 4.
    local level = cells({0, block(1, 3, 2, true, false, true), block(4, 2, 3, false, true, false)})
    AISystem.GetInstance():Find(level, 2, 100, owner, function(self, steps)
        print(string.format("demo: sliding-block level solved in %d moves", #steps))
        for k = 1, #steps do
            local s = steps[k]
            print(string.format("demo: move %d (%d,%d) -> (%d,%d)", k, s.nowX, s.nowY, s.nextX, s.nextY))
        end
        self.solved = #steps
    end)

    local tiles = NumberBlockAISystem.Instance
    tiles:SetSeed(2026)
    local layout = tiles:BuildResolvedData(3)
    print("demo: number tiles " .. table.concat(layout, " "))
    tiles:BuildResolvedDataAndFindMinMoves(3)
end

return Solvers
