-- Counts the runs that came before, in the player's own database.
Main = {}

function Main:Init()
    local db = Modules.databaseManager
    db:Connect()
    local rows = DataReaderUtility.ReaderToLuaTable(db:ExecuteString("userData", "SELECT COUNT(*) AS n FROM Visits", {}))
    db:ExecuteString("userData", "INSERT INTO Visits (at) VALUES (1)", {})
    print("visits before this one: " .. rows[1].n)
end
