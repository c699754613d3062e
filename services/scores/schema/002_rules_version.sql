-- The game's rules each run is played and judged by: a worker takes only
-- the jobs of its own rules, so an old recording waits for a worker that
-- has them. Runs issued before this were issued under the first rules.

ALTER TABLE run_tokens ADD COLUMN rules integer NOT NULL DEFAULT 1 CHECK (rules >= 1);
ALTER TABLE run_tokens ALTER COLUMN rules DROP DEFAULT;

-- The queue, now taken per rules version.
CREATE INDEX run_tokens_rules ON run_tokens (rules);
