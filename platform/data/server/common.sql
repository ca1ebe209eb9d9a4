-- What every program's tables on a PostgreSQL server share. Loaded before the program's
-- own file (lessonplayer/server/register.sql, medstock/server/pharmacy.sql) into the
-- schema first on the search path; scripts/setup-server.sh does both. Every statement can
-- be run again on a database that has it already.

-- A table T that the programs write keeps a sequence "T_version", moved on by every
-- statement that writes T (a statement that changes no row included). A program reads
-- last_value + is_called::int of it to tell that another PC changed the table since it
-- last read it, as SQLite's data_version tells it of a file. Statement-level, so a store
-- of a thousand rows costs one step, not a thousand.
CREATE OR REPLACE FUNCTION courseware_count_change() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM nextval(format('%I.%I', TG_TABLE_SCHEMA, TG_TABLE_NAME || '_version')::regclass);
  RETURN NULL;
END
$$;
