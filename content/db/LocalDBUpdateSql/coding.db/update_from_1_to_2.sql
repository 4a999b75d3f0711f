CREATE TABLE entire_trial_log (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, question_id INTEGER NOT NULL, status TEXT, trials_json TEXT, difficulty TEXT, timestamp TEXT, is_sent_to_server INTEGER NOT NULL DEFAULT 0);
CREATE INDEX entire_trial_log_sent ON entire_trial_log (is_sent_to_server);
