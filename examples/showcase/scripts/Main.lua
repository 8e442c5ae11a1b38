-- A screen to look at: images, a picture, texts in Latin and Chinese, a radial fill
-- meter and a button. Pressing the button (a mouse click in slidekit play, a
-- tap in an --input timeline) changes the status line and fills the meter.
Main = {}

function Main:Init()
    Modules.resourceManager:InstantiateSceneObjectWithCallback("Showcase", function(screen)
        print("showcase: " .. screen.name .. " is on the screen")
    end)
end
