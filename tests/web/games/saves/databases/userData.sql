-- The runs counted so far.
CREATE TABLE Visits (at INTEGER);
