-- The event-log database at its latest schema version (0): micro-behaviour records and the
-- pixel event log.
CREATE TABLE micro_behaviour (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    content_json TEXT NOT NULL,
    is_sent_to_server INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX micro_behaviour_sent ON micro_behaviour (is_sent_to_server);
CREATE TABLE DB_Logger (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    app_id TEXT,
    app_ver TEXT,
    created_at INTEGER,
    data TEXT,
    dev_id TEXT,
    user_id TEXT
);
