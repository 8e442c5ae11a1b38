-- The demo's sliding-block levels: board size and the fewest moves known.
-- `slidekit pack` builds StreamingAssets/levelsData.db from this file.
CREATE TABLE levels (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    minMoves INTEGER NOT NULL
);
INSERT INTO levels VALUES
    (1, 'First steps', 4, 4, 12),
    (2, 'Warming up', 4, 4, 20),
    (3, 'Wide open', 5, 5, 31);
