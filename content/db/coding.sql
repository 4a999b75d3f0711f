-- The game database at its latest schema version (2): the content checksums, the checksums of
-- cached stage definitions and the stage results waiting to be sent to the server.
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
CREATE TABLE entire_trial_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    question_id INTEGER NOT NULL,
    status TEXT,
    trials_json TEXT,
    difficulty TEXT,
    timestamp TEXT,
    is_sent_to_server INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX entire_trial_log_sent ON entire_trial_log (is_sent_to_server);
