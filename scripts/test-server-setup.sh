#!/usr/bin/env bash
# CTest's server_setup: scripts/setup-server.sh run twice for the register and twice for
# the pharmacy against the test server (COURSEWARE_TEST_SERVER_ADMIN, see
# scripts/pg-test-cluster.sh), then what the roles it made may do: read and write every
# row, with each write statement counted in the table's version, and nothing else.
# Everything it makes is named after its process and dropped at the end, so it runs beside
# other tests of the server.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

[ -n "${COURSEWARE_TEST_SERVER_ADMIN:-}" ] || {
  echo "COURSEWARE_TEST_SERVER_ADMIN is not set: run through CTest (fixture postgres)" >&2
  exit 1
}
for word in $COURSEWARE_TEST_SERVER_ADMIN; do
  case "$word" in
    host=*) server_host=${word#host=} ;;
    port=*) server_port=${word#port=} ;;
    user=*) admin=${word#user=} ;;
  esac
done
unset PGHOST PGPORT PGUSER PGDATABASE PGPASSWORD PGPASSFILE PGSERVICE PGOPTIONS
export PGCLIENTENCODING=UTF8

work=$(mktemp -d)
suffix=$$
reg_db=cw_setup_reg_$suffix
reg_role=cw_klass_$suffix
pharmacy_db=cw_setup_ph_$suffix
pharmacy_role=cw_apteka_$suffix
odd_db=cw_setup_odd_$suffix
odd_role=cw_odd_$suffix
failures=0

as_admin() {
  psql -X -q -At -v ON_ERROR_STOP=1 "host=$server_host port=$server_port dbname=${DB:-postgres} user=$admin" "$@"
}
cleanup() {
  for db in "$reg_db" "$pharmacy_db" "$odd_db"; do
    as_admin -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" > /dev/null 2>&1
  done
  for role in "$reg_role" "$pharmacy_role" "$odd_role"; do
    as_admin -c "DROP ROLE IF EXISTS $role" > /dev/null 2>&1
  done
  rm -rf "$work"
}
trap cleanup EXIT

fault() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The role's connection, its password read from the pgpass file it would be given on a PC:
# the role is in the group the test server asks a password of.
as_role() {
  local role=$1 db=$2
  shift 2
  PGPASSFILE="$work/pgpass" psql -X -q -At -v ON_ERROR_STOP=1 -v VERBOSITY=verbose \
    "host=$server_host port=$server_port dbname=$db user=$role" "$@"
}
expect_ok() {
  local role=$1 db=$2 sql=$3 out
  out=$(as_role "$role" "$db" -c "$sql" 2>&1) || fault "$role could not: $sql ($out)"
}
# Refused for want of a right (SQLSTATE 42501), not for some other reason.
expect_refused() {
  local role=$1 db=$2 sql=$3 out
  if out=$(as_role "$role" "$db" -c "$sql" 2>&1); then
    fault "$role may: $sql"
  elif ! grep -q 42501 <<< "$out"; then
    fault "$role was refused for another reason than a right: $sql ($out)"
  fi
}
expect_value() {
  local what=$1 expected=$2 actual=$3
  [ "$actual" = "$expected" ] || fault "$what: expected «$expected», got «$actual»"
}
version() {
  as_role "$1" "$2" -c "SELECT last_value + is_called::int FROM \"$3_version\""
}
write_pgpass() {
  printf '%s:%s:*:%s:%s\n' "$server_host" "$server_port" "$reg_role" "$1" > "$work/pgpass"
  printf '%s:%s:*:%s:%s\n' "$server_host" "$server_port" "$pharmacy_role" "$2" >> "$work/pgpass"
  chmod 600 "$work/pgpass"
}
setup() {
  local log=$1
  shift
  scripts/setup-server.sh "$@" > "$work/$log.out" 2> "$work/$log.err" || {
    fault "setup-server.sh $* failed: $(cat "$work/$log.err")"
    return 1
  }
}

# --- Set-up, twice each: through the environment and through the options ---------------
first_reg=klass-first-1
first_pharmacy=apteka-first
PGHOST=$server_host PGPORT=$server_port PGUSER=$admin COURSEWARE_ROLE_PASSWORD=$first_reg \
  setup reg1 --register --database "$reg_db" --role "$reg_role"
printf '%s\r\n' "$first_pharmacy" > "$work/pharmacy-password" # as written on Windows
setup ph1 --pharmacy --database "$pharmacy_db" --role "$pharmacy_role" --host "$server_host" \
  --port "$server_port" --user "$admin" --password-file "$work/pharmacy-password" --server-name apteka.local
for log in reg1 ph1; do
  grep -q -e "$first_reg" -e "$first_pharmacy" "$work/$log.out" "$work/$log.err" &&
    fault "setup-server.sh showed the role's password ($log)"
done
grep -qx "dbname = $reg_db" "$work/reg1.out" && grep -qx "user = $reg_role" "$work/reg1.out" &&
  grep -qx "port = $server_port" "$work/reg1.out" || fault "no server.conf lines for the register: $(cat "$work/reg1.out")"
grep -qx "host = apteka.local" "$work/ph1.out" &&
  grep -qx "apteka.local:$server_port:$pharmacy_db:$pharmacy_role:ПАРОЛЬ" "$work/ph1.out" ||
  fault "no server.conf or .pgpass lines for the pharmacy: $(cat "$work/ph1.out")"

as_admin -c "GRANT courseware_password_login TO $reg_role, $pharmacy_role" > /dev/null
write_pgpass "$first_reg" "$first_pharmacy"
expect_ok "$reg_role" "$reg_db" "INSERT INTO reg (\"Nom\", \"Fio\") VALUES (1, 'Учитель')"
expect_ok "$pharmacy_role" "$pharmacy_db" "INSERT INTO gruppa (gruppa) VALUES ('Витамины')"

# A second run keeps the rows and takes the new password.
second_reg=klass-second
PGHOST=$server_host PGPORT=$server_port PGUSER=$admin COURSEWARE_ROLE_PASSWORD=$second_reg \
  setup reg2 --register --database "$reg_db" --role "$reg_role"
PGHOST=$server_host PGPORT=$server_port PGUSER=$admin \
  setup ph2 --pharmacy --database "$pharmacy_db" --role "$pharmacy_role" --keep-password < /dev/null
if as_role "$reg_role" "$reg_db" -c "SELECT 1" > /dev/null 2>&1; then
  fault "the register's role still logs in with its first password"
fi
write_pgpass "$second_reg" "$first_pharmacy"
expect_value "register rows after the second run" "1|Учитель" \
  "$(as_role "$reg_role" "$reg_db" -c 'SELECT "Nom", "Fio" FROM reg')"
expect_value "groups after the second run" "Витамины" \
  "$(as_role "$pharmacy_role" "$pharmacy_db" -c 'SELECT gruppa FROM gruppa')"
printf '%s:%s:*:%s:wrong-password\n' "$server_host" "$server_port" "$reg_role" > "$work/pgpass"
if as_role "$reg_role" "$reg_db" -c "SELECT 1" > /dev/null 2>&1; then
  fault "the register's role logs in with a wrong password"
fi
write_pgpass "$second_reg" "$first_pharmacy"

# Refusals that change nothing: no superuser, a password too short.
if PGHOST=$server_host PGPORT=$server_port PGUSER=courseware_test COURSEWARE_ROLE_PASSWORD=long-enough \
  scripts/setup-server.sh --register --database cw_setup_none_$suffix --role cw_none_$suffix > /dev/null 2>&1; then
  fault "setup-server.sh ran as a role that is no superuser"
fi
expect_value "a database made by a refused run" "" \
  "$(as_admin -c "SELECT datname FROM pg_database WHERE datname = 'cw_setup_none_$suffix'")"

# A register made by hand in another shape is refused as a whole, its rows kept.
as_admin -c "CREATE DATABASE $odd_db" > /dev/null
DB=$odd_db as_admin -c "CREATE TABLE reg (\"Fio\" text)" -c "INSERT INTO reg VALUES ('Учитель')" > /dev/null
if PGHOST=$server_host PGPORT=$server_port PGUSER=$admin COURSEWARE_ROLE_PASSWORD=long-enough \
  scripts/setup-server.sh --register --database "$odd_db" --role "$odd_role" > /dev/null 2> "$work/odd.err"; then
  fault "setup-server.sh took a register of another shape"
fi
grep -q "ничего не изменено" "$work/odd.err" || fault "no message for a register of another shape: $(cat "$work/odd.err")"
expect_value "tables and rows of a register of another shape" "reg|1" \
  "$(DB=$odd_db as_admin -c "SELECT string_agg(tablename, ','), (SELECT count(*) FROM reg) FROM pg_tables WHERE schemaname = 'public'")"

# --- Every row of every table may be read and written, each write counted -------------
check_table() {
  local role=$1 db=$2 table=$3 column=$4 insert=$5 update=$6 before after
  for sql in "$insert" "SELECT count(*) FROM $table" "$update" "DELETE FROM $table WHERE false"; do
    before=$(version "$role" "$db" "$table")
    expect_ok "$role" "$db" "$sql"
    after=$(version "$role" "$db" "$table")
    case "$sql" in
      SELECT*) expect_value "$table's version after a read" "$before" "$after" ;;
      *) expect_value "$table's version after «$sql»" "$((before + 1))" "$after" ;;
    esac
  done
  expect_ok "$role" "$db" "SELECT nextval('\"${table}_version\"')"
  expect_ok "$role" "$db" "DELETE FROM $table"
  # Rows and reading, nothing else.
  expect_refused "$role" "$db" "TRUNCATE $table"
  expect_refused "$role" "$db" "DROP TABLE $table"
  expect_refused "$role" "$db" "ALTER TABLE $table ADD COLUMN extra bigint"
  expect_refused "$role" "$db" "CREATE INDEX ${table}_extra ON $table ($column)"
  expect_refused "$role" "$db" "DROP TRIGGER count_change ON $table"
  expect_refused "$role" "$db" "ALTER SEQUENCE \"${table}_version\" RESTART"
}
check_table "$reg_role" "$reg_db" reg '"Fio"' \
  "INSERT INTO reg (\"Nom\", \"Fio\", \"Gruppa\", \"Word\") VALUES (2, 'Иванова Анна', '10А', 'x')" \
  "UPDATE reg SET \"Rejting\" = \"Rejting\" + 1, \"Page\" = 5, ocenka = 4"
check_table "$reg_role" "$reg_db" reg_key salt \
  "INSERT INTO reg_key (salt, opslimit, memlimit) VALUES ('\\x00ff', 2, 67108864) ON CONFLICT DO NOTHING" \
  "UPDATE reg_key SET opslimit = 3"
check_table "$reg_role" "$reg_db" reg_path answer \
  "WITH s AS (INSERT INTO reg (\"Fio\") VALUES ('Петров Пётр') RETURNING rowid) INSERT INTO reg_path (student, frame, answer, correct, answered_at) SELECT rowid, 3, 'узел', 1, '2027-01-02T10:15:00+03:00' FROM s" \
  "UPDATE reg_path SET correct = 0"
# A student's answers go with the student's row.
expect_ok "$reg_role" "$reg_db" "WITH s AS (INSERT INTO reg (\"Fio\") VALUES ('Петров Пётр') RETURNING rowid) INSERT INTO reg_path (student, correct, answered_at) SELECT rowid, 0, '2027-01-02T10:16:00+03:00' FROM s"
expect_ok "$reg_role" "$reg_db" "DELETE FROM reg"
expect_value "the answers of deleted students" "0" "$(as_role "$reg_role" "$reg_db" -c "SELECT count(*) FROM reg_path")"
check_table "$pharmacy_role" "$pharmacy_db" lekarstva nazvanie \
  "INSERT INTO lekarstva (nazvanie, latinskoenazvanie, gruppa, srokgodnosti) VALUES ('Аспирин', 'Aspirinum', 1, '2030-01-01')" \
  "UPDATE lekarstva SET dataizg = '2020-01-01'"
check_table "$pharmacy_role" "$pharmacy_db" gruppa gruppa "INSERT INTO gruppa (gruppa) VALUES ('Анальгетики')" \
  "UPDATE gruppa SET gruppa = gruppa || '!'"
check_table "$pharmacy_role" "$pharmacy_db" proizvoditel proizvoditel \
  "INSERT INTO proizvoditel (proizvoditel) VALUES ('Медиплант')" "UPDATE proizvoditel SET proizvoditel = 'Фарм'"

# New rows take their key from the server; the register's key table holds one row.
expect_value "the new register rows' keys" "2" "$(as_role "$reg_role" "$reg_db" \
  -c "INSERT INTO reg (\"Fio\") VALUES ('а'), ('б')" -c "SELECT count(DISTINCT rowid) FROM reg WHERE rowid IS NOT NULL")"
expect_value "reg_key rows after two PCs made the key" "1" "$(as_role "$reg_role" "$reg_db" \
  -c "INSERT INTO reg_key (salt, opslimit, memlimit) VALUES ('\\x01', 2, 3) ON CONFLICT DO NOTHING" \
  -c "INSERT INTO reg_key (salt, opslimit, memlimit) VALUES ('\\x02', 2, 3) ON CONFLICT DO NOTHING" \
  -c "SELECT count(*) FROM reg_key")"
expect_value "a new register row's defaults" "0|0|0" "$(as_role "$reg_role" "$reg_db" \
  -c "SELECT \"Rejting\", \"Page\", ocenka FROM reg WHERE \"Fio\" = 'а'")"

# The sort keys come from the names, whatever the writer gives (medstock's
# tst_serverschema checks them against the file's own expression name by name).
expect_value "sort keys of a new medicine" "ежик елочный еж|acidum ÄÖ" "$(as_role "$pharmacy_role" "$pharmacy_db" \
  -c "INSERT INTO lekarstva (nazvanie, latinskoenazvanie, nazvanie_key) VALUES ('ЁЖИК ЁлочныЙ ёж', 'ACIDUM ÄÖ', 'z')" \
  -c "SELECT nazvanie_key, latinskoenazvanie_key FROM lekarstva WHERE nazvanie = 'ЁЖИК ЁлочныЙ ёж'")"
expect_value "sort keys of a renamed medicine" "ива|" "$(as_role "$pharmacy_role" "$pharmacy_db" \
  -c "UPDATE lekarstva SET nazvanie = 'ИВА', latinskoenazvanie = NULL, nazvanie_key = 'z' WHERE nazvanie = 'ЁЖИК ЁлочныЙ ёж'" \
  -c "SELECT nazvanie_key, latinskoenazvanie_key FROM lekarstva WHERE nazvanie = 'ИВА'")"

# --- Nothing beyond the rows -----------------------------------------------------------
for pair in "$reg_role $reg_db" "$pharmacy_role $pharmacy_db"; do
  read -r role db <<< "$pair"
  expect_value "$role's powers" "f|f|f|f|f" \
    "$(as_admin -c "SELECT rolsuper, rolcreatedb, rolcreaterole, rolreplication, rolbypassrls FROM pg_roles WHERE rolname = '$role'")"
  expect_value "what $role owns" "0" \
    "$(DB=$db as_admin -c "SELECT count(*) FROM pg_class WHERE relowner = '$role'::regrole")"
  expect_refused "$role" "$db" "CREATE TABLE made_by_role (x bigint)"
  expect_refused "$role" "$db" "CREATE TABLE public.made_by_role (x bigint)"
  expect_refused "$role" "$db" "CREATE TEMP TABLE made_by_role (x bigint)"
  expect_refused "$role" "$db" "CREATE SCHEMA made_by_role"
  expect_refused "$role" "$db" "CREATE FUNCTION public.made_by_role() RETURNS int LANGUAGE sql AS 'SELECT 1'"
done
# Each role reaches its own database only.
if as_role "$reg_role" "$pharmacy_db" -c "SELECT 1" > /dev/null 2>&1; then
  fault "the register's role may connect to the pharmacy's database"
fi

if [ $failures -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "server_setup: all checks passed"
