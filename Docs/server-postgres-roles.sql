-- The family server on PostgreSQL: two roles and a database, run once by an administrator (psql as a
-- superuser). The owner holds the tables and is used only by `ptl-server init`; the server's role is
-- what `ptl-server serve` logs in as, with the rights Docs/server-postgres-grants.sql gives it and no
-- more: no DDL, no TRUNCATE, no DELETE of counted time or of the audit log.
--
--   psql -v owner_password="'...'" -v server_password="'...'" -f Docs/server-postgres-roles.sql
CREATE ROLE ptl_owner LOGIN PASSWORD :owner_password;
CREATE ROLE ptl_server LOGIN PASSWORD :server_password;
CREATE DATABASE ptl_family OWNER ptl_owner ENCODING 'UTF8';
\connect ptl_family
-- Nobody but the owner creates anything in the database's schema.
REVOKE ALL ON SCHEMA public FROM PUBLIC;
ALTER SCHEMA public OWNER TO ptl_owner;
GRANT USAGE ON SCHEMA public TO ptl_server;
