-- The player's points.
local Score = {}
Score.__index = Score

function Score.new()
    return setmetatable({ points = 0 }, Score)
end

function Score:Add(points)
    self.points = self.points + points
end

return Score
