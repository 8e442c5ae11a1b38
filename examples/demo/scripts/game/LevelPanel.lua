-- The level screen: a copy of the UI/LevelPanel template whose LuaBehaviour
-- binds this table and indexes the template's "@" objects into ID and NAME.
local LevelPanel = {}
LevelPanel.__index = LevelPanel

-- Creates the screen; `onReady(panel)` runs once the copy exists (a later frame).
function LevelPanel.Open(onReady)
    Modules.resourceManager:InstantiateSceneObjectWithCallback("LevelPanel", function(root)
        local panel = setmetatable({}, LevelPanel)
        panel.behaviour = root:GetComponent("LuaBehaviour")
        panel.behaviour:BindScript(panel)
        panel.behaviour:BindSceneObject()
        onReady(panel)
    end)
end

-- The indexed parts, by script-side name, in a stable order.
function LevelPanel:Parts()
    local names = {}
    for name in pairs(self.ID) do names[#names + 1] = name end
    table.sort(names)
    return names
end

return LevelPanel
