-- The demo game's entry module.
Main = {}

function Main:Init()
    print("demo: Init")
end

function Main:OnUpdate()
end

function Main:OnLateUpdate()
end

function Main:OnTearDown()
    print("demo: OnTearDown")
end
