-- How the demo binds a template's copy to its table: ids indexed, every
-- button calling the table's OnClick_<name> with a click sound.
local Sound = require 'game.Sound'

local Screens = {}

function Screens.Bind(behaviour, view)
    view.behaviour = behaviour
    behaviour:BindScript(view)
    behaviour:BindSceneObject()
    behaviour:SetAllButtonEvent()
    behaviour:SetAllButtonAudio(Sound.CLICK_CHANNEL, "click")
end

-- Copies the template `name` into the scene, binds it to `view`, then calls `ready()`.
function Screens.Open(name, view, ready)
    Modules.resourceManager:InstantiateSceneObjectWithCallback(name, function(root)
        Screens.Bind(root:GetComponent("LuaBehaviour"), view)
        ready()
    end)
end

-- Lights the first `stars` of the images ID.Star1 to ID.Star3 of `view`.
function Screens.ShowStars(view, stars)
    for i = 1, 3 do
        local lit = i <= stars
        view.behaviour:SetImageColor(view.ID["Star" .. i], lit and 1 or 0.4, lit and 0.8 or 0.4, lit and 0.2 or 0.4, 1)
    end
end

return Screens
