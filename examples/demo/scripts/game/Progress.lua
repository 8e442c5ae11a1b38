-- The player's progress across runs: levels come from the levelsData database,
-- what was played is kept in userData. Lines start with "progress:".
local Progress = {}
Progress.__index = Progress

function Progress.Open()
    local databases = Modules.databaseManager
    databases:Connect()
    return setmetatable({ databases = databases }, Progress)
end

-- Every level, in order, as rows of levelsData.
function Progress:Levels()
    local q = SqliteQuery.New()
    q:Active():Select({"id", "kind", "size", "board", "minMoves"}):From("levels"):Custom("ORDER BY id")
    local rows = DataReaderUtility.ReaderToLuaTable(self.databases:ExecuteQuery("levelsData", q))
    q:Dispose()
    return rows or {}
end

-- What was played, by level id.
function Progress:Played()
    local rows = DataReaderUtility.ReaderToLuaTable(
        self.databases:ExecuteString("userData", "SELECT level, plays, bestScore, player FROM progress"))
    local byLevel = {}
    for _, row in ipairs(rows or {}) do byLevel[row.level] = row end
    return byLevel
end

-- Prints what earlier runs left and returns the level to play now: the first
-- one not played yet, else the last.
function Progress:Report()
    local levels, played = self:Levels(), self:Played()
    local any = false
    for _, level in ipairs(levels) do
        local p = played[level.id]
        if p then
            any = true
            print(string.format("progress: level %d (%s) played %d time(s) by %s, best score %d",
                                level.id, level.kind, p.plays, p.player, p.bestScore))
        end
    end
    if not any then print("progress: first run, no level played yet") end
    if #levels == 0 then
        -- A working copy seeded by an older build of the game may lack the table.
        print("progress: levelsData holds no levels")
        return nil
    end
    local current = levels[#levels]
    for _, level in ipairs(levels) do
        if not played[level.id] then current = level break end
    end
    print(string.format("progress: now playing level %d (%s, %dx%d, fewest moves %d)",
                        current.id, current.kind, current.size, current.size, current.minMoves))
    return current
end

-- Saves one play of `level`. The player's name is a bound value, never SQL text.
function Progress:Record(level, score, player)
    if not level then return end
    self.databases:ExecuteString("userData",
        "INSERT INTO progress (level, plays, bestScore, player) VALUES (?, 1, ?, ?) " ..
        "ON CONFLICT(level) DO UPDATE SET plays = plays + 1, " ..
        "bestScore = max(bestScore, excluded.bestScore), player = excluded.player",
        {level.id, score, player})
    print(string.format("progress: saved level %d, score %d", level.id, score))
end

return Progress
