-- What the server's role (ptl_server) may do with the family tables: run after
-- `ptl-server init --postgres "host=... dbname=ptl_family user=ptl_owner"` has made them, as the owner:
--
--   psql "host=... dbname=ptl_family user=ptl_owner" -f Docs/server-postgres-grants.sql
--
-- Each line is what the server's statements need: SELECT for reads and RETURNING, INSERT for new
-- rows, UPDATE where a row changes (counted seconds and bonus, the device a child last played on, a
-- device's name, last flush and
-- revocation, an invite or pairing code used, a request answered), DELETE only of a parent's own
-- session at sign-out. No TRUNCATE, no DDL, and the audit log is append-only.
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM ptl_server;
GRANT SELECT ON ptl_meta TO ptl_server;
GRANT SELECT, INSERT ON families, parents, audit TO ptl_server;
GRANT SELECT, INSERT, UPDATE ON invites, children, days, devices, device_title_days, playing, pairing_codes,
    flush_sessions, requests TO ptl_server;
GRANT SELECT, INSERT, DELETE ON sessions TO ptl_server;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO ptl_server;
