-- The game database at schema version 1: question packages are recorded per stage.
CREATE TABLE asset_checksum (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    asset_type TEXT NOT NULL,
    checksum TEXT,
    additional_info TEXT
);
CREATE TABLE stagemap (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    question_id TEXT NOT NULL,
    checksum TEXT
);
CREATE INDEX stagemap_question_id ON stagemap (question_id);
CREATE INDEX asset_checksum_type_info ON asset_checksum (asset_type, additional_info);
