-- The level list (template UI/LevelList): every level in an infinite scroll
-- view, with its number, kind and the stars won; a tap opens the level. Quit
-- ends the game.
local Screens = require 'game.Screens'

local LevelList = {}
LevelList.__index = LevelList

local KIND_NAMES = { blocks = "blocks", tiles = "tiles" }

-- Opens the list over `levels` (all levels in play order); `game` hears
-- OnLevelChosen(level) and OnQuit().
function LevelList.Open(game, levels)
    local self = setmetatable({ game = game, levels = levels, won = {} }, LevelList)
    Screens.Open("LevelList", self, function()
        local b = self.behaviour
        b:SetInfiniteScrollItemName(self.ID.Levels, "LevelItem")
        b:SetInfiniteScrollOnItemUpdate(self.ID.Levels, LevelList.FillItem)
        b:SetInfiniteScrollItemCount(self.ID.Levels, #self.levels)
        self:Show(self.shownAt or self.levels[1])
    end)
    return self
end

-- Fills an item view for the `index`-th level (from 1); a view is reused for
-- the levels scrolled in, so every field is set each time.
function LevelList:FillItem(index, item)
    local entry = item.luaScript
    if not entry then
        entry = { list = self }
        function entry:OnClick_LevelItem() self.list:Choose(self.level) end
        Screens.Bind(item, entry)
    end
    local level = self.levels[index]
    entry.level = level
    item:SetText(entry.ID.Label, "Level " .. level.id)
    item:SetText(entry.ID.Kind, string.format("%s %dx%d", KIND_NAMES[level.kind] or level.kind, level.size, level.size))
    local won = self.won[level.id]
    Screens.ShowStars(entry, won and won.stars or 0)
end

function LevelList:Choose(level)
    if self.chosen then return end
    self.chosen = true
    print(string.format("demo: level %d chosen from the list", level.id))
    self.game:OnLevelChosen(level)
end

-- Shows the list with the stars of `won` (by level id), scrolled so `current`
-- is the second row: the level just won stays in view above it.
function LevelList:Show(current, won)
    self.won = won or self.won
    self.shownAt = current
    self.chosen = false
    local b = self.behaviour
    if not b then return end  -- still loading: Open shows it
    b:SetActive(self.ID.LevelList, true)
    b:UpdateInfiniteScroll(self.ID.Levels, true)
    local index = 1
    for i, level in ipairs(self.levels) do
        if level.id == current.id then index = i end
    end
    b:InfiniteScrollTo(self.ID.Levels, math.max(0, index - 2))
    print(string.format("demo: list of %d levels from level %d", #self.levels, current.id))
end

function LevelList:Hide()
    self.behaviour:SetActive(self.ID.LevelList, false)
end

function LevelList:OnClick_Quit()
    self.game:OnQuit()
end

return LevelList
