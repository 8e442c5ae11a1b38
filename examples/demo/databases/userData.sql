-- The player's progress: one row per level won, and the player's settings.
-- Empty when the game ships; the first run copies it into the writable data
-- folder and keeps it there.
CREATE TABLE progress (
    level INTEGER PRIMARY KEY,
    stars INTEGER NOT NULL,
    bestMoves INTEGER NOT NULL,
    wins INTEGER NOT NULL
);
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
