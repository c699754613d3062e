-- Players, the runs issued to them, the submitted recordings (each row is
-- also the job that verifies it) and the scores that replays reproduced.

CREATE TABLE players (
    id bigserial PRIMARY KEY,
    name text NOT NULL UNIQUE CHECK (length(name) BETWEEN 1 AND 19),
    created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE run_tokens (
    token text PRIMARY KEY CHECK (token ~ '^[0-9a-f]{32}$'),
    player_id bigint NOT NULL REFERENCES players (id),
    epoch_s bigint NOT NULL CHECK (epoch_s BETWEEN 0 AND 4294967295),
    issued_at timestamptz NOT NULL DEFAULT now(),
    expires_at timestamptz NOT NULL,
    used_at timestamptz
);

CREATE TABLE submissions (
    id bigserial PRIMARY KEY,
    token text NOT NULL UNIQUE REFERENCES run_tokens (token),
    recording text NOT NULL,
    recording_sha256 bytea NOT NULL UNIQUE,
    claimed jsonb NOT NULL,
    game_ms bigint NOT NULL CHECK (game_ms >= 0),
    key_count integer NOT NULL CHECK (key_count >= 0),
    state text NOT NULL DEFAULT 'queued' CHECK (state IN ('queued', 'accepted', 'rejected')),
    reason text,
    submitted_at timestamptz NOT NULL DEFAULT now(),
    verified_at timestamptz,
    verified_by text
);

-- The queue: workers take the oldest queued row that no one holds.
CREATE INDEX submissions_queued ON submissions (id) WHERE state = 'queued';

CREATE TABLE scores (
    submission_id bigint NOT NULL REFERENCES submissions (id),
    level smallint NOT NULL CHECK (level BETWEEN 1 AND 5),
    place smallint NOT NULL CHECK (place BETWEEN 0 AND 9),
    name text NOT NULL,
    score integer NOT NULL,
    PRIMARY KEY (submission_id, level, place)
);

-- A level's leaderboard is read from the top of this index.
CREATE INDEX scores_board ON scores (level, score DESC, submission_id, place);
