-- The game database as first shipped (schema version 0).
CREATE TABLE asset_checksum (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    asset_type TEXT NOT NULL,
    checksum TEXT
);
CREATE TABLE stagemap (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    question_id TEXT NOT NULL,
    checksum TEXT
);
CREATE INDEX stagemap_question_id ON stagemap (question_id);
