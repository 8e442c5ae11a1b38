-- The player's progress: one row per level played. Empty when the game ships;
-- the first run copies it into the writable data folder and keeps it there.
CREATE TABLE progress (
    level INTEGER PRIMARY KEY,
    plays INTEGER NOT NULL,
    bestScore INTEGER NOT NULL,
    player TEXT
);
