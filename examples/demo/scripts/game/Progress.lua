-- The player's progress across runs: levels come from the levelsData database,
-- what was won (and the sound setting) is kept in userData.
local Progress = {}
Progress.__index = Progress

function Progress.Open()
    local databases = Modules.databaseManager
    databases:Connect()
    return setmetatable({ databases = databases }, Progress)
end

local function rows(reader)
    return DataReaderUtility.ReaderToLuaTable(reader) or {}
end

-- Every level, in play order.
function Progress:Levels()
    local q = SqliteQuery.New()
    q:Active():Select({"id", "kind", "size", "board", "minMoves"}):From("levels"):Custom(" ORDER BY id")
    local levels = rows(self.databases:ExecuteQuery("levelsData", q, {}))
    q:Dispose()
    return levels
end

-- What was won, by level id: {stars, bestMoves, wins}.
function Progress:Won()
    local byLevel = {}
    for _, row in ipairs(rows(self.databases:ExecuteString("userData",
            "SELECT level, stars, bestMoves, wins FROM progress"))) do
        byLevel[row.level] = row
    end
    return byLevel
end

-- The first level of `levels` not won yet (`won` as Won() gives it), else the last one.
function Progress:Current(levels, won)
    for _, level in ipairs(levels) do
        if not won[level.id] then return level end
    end
    return levels[#levels]
end

-- Keeps a win: the most stars and the fewest moves of all the wins of the level.
function Progress:RecordWin(level, moves, stars)
    self.databases:ExecuteString("userData",
        "INSERT INTO progress (level, stars, bestMoves, wins) VALUES (?, ?, ?, 1) " ..
        "ON CONFLICT(level) DO UPDATE SET stars = max(stars, excluded.stars), " ..
        "bestMoves = min(bestMoves, excluded.bestMoves), wins = wins + 1",
        {level.id, stars, moves})
    print(string.format("progress: saved level %d, %d moves, %d star(s)", level.id, moves, stars))
end

function Progress:Setting(key)
    local found = rows(self.databases:ExecuteString("userData", "SELECT value FROM settings WHERE key = ?", {key}))
    return found[1] and found[1].value
end

function Progress:SetSetting(key, value)
    self.databases:ExecuteString("userData",
        "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {key, value})
end

return Progress
