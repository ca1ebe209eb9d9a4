#!/usr/bin/env bash
# Prepares a PostgreSQL server for a class's student register or a pharmacy's register:
# the database (when missing), the tables, and a login role that may only read and write
# their rows. Run once by the server's administrator, as a PostgreSQL superuser:
#   sudo -u postgres scripts/setup-server.sh --register --database urok1 --role klass
#   sudo -u postgres scripts/setup-server.sh --pharmacy --database apteka --role apteka
# Running it again keeps every row and sets the rights afresh. See docs/server.md.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_root="$(dirname "$here")"
COMMON_SQL="$source_root/platform/data/server/common.sql"
REGISTER_SQL="$source_root/lessonplayer/server/register.sql"
PHARMACY_SQL="$source_root/medstock/server/pharmacy.sql"
# Installed by the courseware-server package: the schema files lie in share/ beside sbin/.
if [ ! -f "$COMMON_SQL" ] && [ -d "$source_root/share/courseware/server" ]; then
  COMMON_SQL="$source_root/share/courseware/server/common.sql"
  REGISTER_SQL="$source_root/share/courseware/server/register.sql"
  PHARMACY_SQL="$source_root/share/courseware/server/pharmacy.sql"
fi

usage() {
  cat <<'EOF'
Использование: setup-server.sh (--register | --pharmacy) --database ИМЯ --role ИМЯ [параметры]

Создаёт на сервере PostgreSQL базу данных (если её нет), таблицы журнала учащихся
(--register) или реестра лекарств (--pharmacy) и роль, которая может только читать и
записывать строки этих таблиц. Запускается администратором от имени суперпользователя
PostgreSQL, например: sudo -u postgres setup-server.sh --register --database urok1 --role klass

  --register             таблицы журнала учащихся (reg, reg_key, reg_path)
  --pharmacy             таблицы реестра лекарств (lekarstva, gruppa, proizvoditel)
  --database ИМЯ         база данных (создаётся, если её нет)
  --role ИМЯ             роль, под которой программы входят на сервер
  --host АДРЕС           сервер, к которому подключается сценарий (или PGHOST)
  --port ПОРТ            его порт (или PGPORT; по умолчанию 5432)
  --user ИМЯ             суперпользователь, от имени которого он подключается (или PGUSER)
  --server-name АДРЕС    адрес сервера, как его видят компьютеры класса, для server.conf
                         (по умолчанию --host или имя этого компьютера)
  --password-file ФАЙЛ   пароль роли — первая строка файла (иначе переменная
                         COURSEWARE_ROLE_PASSWORD, иначе сценарий спросит его)
  --keep-password        оставить существующей роли её пароль
  --help                 эта справка

Имена базы и роли: строчные латинские буквы, цифры и «_», начиная с буквы.
EOF
}

fail() {
  echo "setup-server.sh: $*" >&2
  exit 1
}

register=0
pharmacy=0
database=""
role=""
server_name=""
password_file=""
keep_password=0
while [ $# -gt 0 ]; do
  case "$1" in
    --register) register=1 ;;
    --pharmacy) pharmacy=1 ;;
    --database | --role | --host | --port | --user | --server-name | --password-file)
      [ $# -ge 2 ] || fail "после $1 нужно значение"
      case "$1" in
        --database) database=$2 ;;
        --role) role=$2 ;;
        --host) export PGHOST=$2 ;;
        --port) export PGPORT=$2 ;;
        --user) export PGUSER=$2 ;;
        --server-name) server_name=$2 ;;
        --password-file) password_file=$2 ;;
      esac
      shift
      ;;
    --keep-password) keep_password=1 ;;
    --help | -h)
      usage
      exit 0
      ;;
    *) fail "неизвестный параметр $1 (setup-server.sh --help)" ;;
  esac
  shift
done

[ $register -eq 1 ] || [ $pharmacy -eq 1 ] || fail "укажите --register или --pharmacy (setup-server.sh --help)"
[ -n "$database" ] || fail "укажите базу данных: --database ИМЯ"
[ -n "$role" ] || fail "укажите роль: --role ИМЯ"
# Plain names: they go into server.conf and ~/.pgpass as they are, and mean the same
# quoted or not.
name_pattern='^[a-z][a-z0-9_]{0,62}$'
[[ "$database" =~ $name_pattern ]] ||
  fail "имя базы данных «$database» не годится: только строчные латинские буквы, цифры и «_», начиная с буквы"
[[ "$role" =~ $name_pattern ]] ||
  fail "имя роли «$role» не годится: только строчные латинские буквы, цифры и «_», начиная с буквы"
case "$role" in
  postgres | pg_*) fail "роль «$role» занята самим PostgreSQL: выберите другое имя" ;;
esac
case "$database" in
  postgres | template0 | template1) fail "база «$database» служебная: выберите другое имя" ;;
esac
for sql in "$COMMON_SQL" $([ $register -eq 1 ] && echo "$REGISTER_SQL") $([ $pharmacy -eq 1 ] && echo "$PHARMACY_SQL"); do
  [ -r "$sql" ] || fail "не удалось прочитать файл схемы $sql (нет файла или нет прав на чтение у пользователя $(id -un))"
done
command -v psql > /dev/null || fail "не найдена программа psql: установите пакет postgresql-client-15"
psql_major=$(psql --version | sed -n 's/^psql (PostgreSQL) \([0-9]*\).*/\1/p')
[ "${psql_major:-0}" -ge 15 ] ||
  fail "нужна программа psql версии 15 или новее, а найдена: $(psql --version) (пакет postgresql-client-15)"

# The files are UTF-8 whatever this terminal's locale; notices of what already exists
# are no news on a second run.
export PGCLIENTENCODING=UTF8
export PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"
export PGAPPNAME=setup-server.sh

psql_on() {
  local db=$1
  shift
  psql -X -q -v ON_ERROR_STOP=1 -v db="$database" -v role="$role" -d "$db" "$@"
}
query() {
  psql_on postgres -At -c "$1"
}

# --- The role's password, asked for before anything is changed ---------------------
password=""
if [ $keep_password -eq 0 ]; then
  if [ -n "$password_file" ]; then
    [ -r "$password_file" ] || fail "не удалось прочитать файл пароля $password_file"
    IFS= read -r password < "$password_file" || true
    password=${password%$'\r'} # a file written on Windows
  elif [ -n "${COURSEWARE_ROLE_PASSWORD:-}" ]; then
    password=$COURSEWARE_ROLE_PASSWORD
  elif [ -t 0 ]; then
    IFS= read -r -s -p "Пароль роли $role: " password
    echo
    IFS= read -r -s -p "Ещё раз: " again
    echo
    [ "$password" = "$again" ] || fail "пароли не совпали; ничего не изменено"
  else
    fail "пароль роли не задан: --password-file ФАЙЛ, переменная COURSEWARE_ROLE_PASSWORD или запуск из терминала"
  fi
  [ ${#password} -ge 8 ] || fail "пароль роли короче 8 знаков; ничего не изменено"
  # Typed on every PC of the class, whatever its keyboard layout; and in ASCII the
  # password needs no normalising before it is hashed (SCRAM's SASLprep).
  if printf '%s' "$password" | LC_ALL=C grep -q '[^ -~]'; then
    fail "в пароле роли только латинские буквы, цифры, пробел и знаки препинания; ничего не изменено"
  fi
fi

# --- The server and the superuser ----------------------------------------------------
superuser=$(query "SELECT rolsuper FROM pg_roles WHERE rolname = current_user") ||
  fail "не удалось подключиться к серверу PostgreSQL (см. сообщение psql выше)"
[ "$superuser" = t ] ||
  fail "сценарий должен работать от имени суперпользователя PostgreSQL (например, sudo -u postgres …)"
server_version=$(query "SELECT current_setting('server_version_num')::int")
[ "$server_version" -ge 150000 ] ||
  fail "нужен сервер PostgreSQL 15 или новее, а у этого сервера версия $(query "SHOW server_version")"

# --- The database ----------------------------------------------------------------------
encoding=$(query "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = '$database'")
if [ -z "$encoding" ]; then
  psql_on postgres <<'EOF' ||
SELECT format('CREATE DATABASE %I ENCODING %L TEMPLATE template0', :'db', 'UTF8') \gexec
EOF
    fail "не удалось создать базу данных $database (см. сообщение psql выше)"
  echo "Создана база данных $database."
elif [ "$encoding" != UTF8 ]; then
  fail "база данных $database уже есть, но в кодировке $encoding, а нужна UTF8: выберите другое имя"
fi

# --- The role --------------------------------------------------------------------------
role_super=$(query "SELECT rolsuper FROM pg_roles WHERE rolname = '$role'")
[ "$role_super" != t ] ||
  fail "роль $role — суперпользователь; программам нужна роль без особых прав: выберите другое имя"
if [ -z "$role_super" ]; then
  [ $keep_password -eq 0 ] || fail "роли $role ещё нет: --keep-password не к чему применить"
  psql_on postgres <<'EOF' ||
SELECT format('CREATE ROLE %I LOGIN', :'role') \gexec
EOF
    fail "не удалось создать роль $role (см. сообщение psql выше)"
  echo "Создана роль $role."
fi
# A role the programs log in as owns nothing, so it cannot change or drop the tables.
owned=$(psql_on "$database" -At -c "SELECT (SELECT count(*) FROM pg_class WHERE relowner = r.oid)
  + (SELECT count(*) FROM pg_namespace WHERE nspowner = r.oid) FROM pg_roles r WHERE r.rolname = '$role'")
[ "$owned" -eq 0 ] ||
  fail "роль $role владеет таблицами или схемами в базе $database; программам нужна роль, которая ничем не владеет: выберите другое имя"
psql_on postgres <<'EOF' ||
SELECT format('ALTER ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS', :'role') \gexec
EOF
  fail "не удалось ограничить права роли $role (см. сообщение psql выше)"
member_of=$(query "SELECT string_agg(g.rolname, ', ') FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
  JOIN pg_roles r ON r.oid = m.member WHERE r.rolname = '$role'")
if [ -n "$member_of" ]; then
  echo "Внимание: роль $role входит в группы $member_of и получает и их права." >&2
fi

if [ $keep_password -eq 0 ]; then
  # The server is given the password's SCRAM verifier, not the password, where python3 is
  # at hand, and the statement is kept out of the server's log either way. The password
  # reaches psql through its environment, never its command line, which any user of the
  # machine can read.
  secret=$password
  if command -v python3 > /dev/null; then
    secret=$(COURSEWARE_SECRET=$password python3 -c '
import base64, hashlib, hmac, os
password = os.environ["COURSEWARE_SECRET"].encode()
salt = os.urandom(16)
salted = hashlib.pbkdf2_hmac("sha256", password, salt, 4096)
client_key = hmac.new(salted, b"Client Key", "sha256").digest()
server_key = hmac.new(salted, b"Server Key", "sha256").digest()
b64 = lambda b: base64.b64encode(b).decode()
print("SCRAM-SHA-256$4096:%s$%s:%s" % (b64(salt), b64(hashlib.sha256(client_key).digest()), b64(server_key)))
')
  fi
  COURSEWARE_SECRET=$secret psql_on postgres <<'EOF' ||
\getenv secret COURSEWARE_SECRET
BEGIN;
SET LOCAL log_statement = 'none';
SET LOCAL log_min_duration_statement = -1;
SET LOCAL log_min_error_statement = 'panic';
ALTER ROLE :"role" PASSWORD :'secret';
COMMIT;
EOF
    fail "не удалось задать пароль роли $role (см. сообщение psql выше)"
  unset secret password
fi

# --- The tables and the rights, all or nothing -----------------------------------------
tables=()
files=(-f "$COMMON_SQL")
if [ $register -eq 1 ]; then
  tables+=(reg reg_key reg_path)
  files+=(-f "$REGISTER_SQL")
fi
if [ $pharmacy -eq 1 ]; then
  tables+=(lekarstva gruppa proizvoditel)
  files+=(-f "$PHARMACY_SQL")
fi
table_list=$(printf "'%s'," "${tables[@]}")
table_list=${table_list%,}

PGOPTIONS="$PGOPTIONS -c search_path=public" psql_on "$database" -1 "${files[@]}" -f - <<EOF ||
-- The database is the programs': only the role (and superusers) may connect, and no one
-- but the owner makes objects in it, temporary ones included.
REVOKE ALL ON DATABASE :"db" FROM PUBLIC;
GRANT CONNECT ON DATABASE :"db" TO :"role";
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO :"role";
-- Rows only: no TRUNCATE, REFERENCES or TRIGGER, whatever an earlier run or hand gave.
SELECT format('REVOKE ALL ON TABLE public.%I FROM %I', t, :'role'),
       format('GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE public.%I TO %I', t, :'role'),
       format('REVOKE ALL ON SEQUENCE public.%I FROM %I', t || '_version', :'role'),
       format('GRANT USAGE, SELECT ON SEQUENCE public.%I TO %I', t || '_version', :'role')
  FROM unnest(ARRAY[$table_list]) AS t \gexec
-- The sequences that number new rows.
SELECT format('GRANT USAGE, SELECT ON SEQUENCE %s TO %I', pg_get_serial_sequence(format('public.%I', c.relname), a.attname), :'role')
  FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid
  WHERE c.relnamespace = 'public'::regnamespace AND c.relname = ANY (ARRAY[$table_list])
    AND a.attidentity <> '' \gexec
EOF
  fail "не удалось создать таблицы или выдать права в базе $database (см. сообщение psql выше); в базе ничего не изменено"

# --- What the teacher and each PC need -------------------------------------------------
if [ -z "$server_name" ]; then
  case "${PGHOST:-}" in
    "" | /*) server_name=$(hostname -f 2> /dev/null || hostname) ;;
    *) server_name=$PGHOST ;;
  esac
fi
port=${PGPORT:-5432}
what="журнал учащихся"
[ $pharmacy -eq 1 ] && what="реестр лекарств"
[ $register -eq 1 ] && [ $pharmacy -eq 1 ] && what="журнал учащихся и реестр лекарств"
cat <<EOF

Готово: база $database, роль $role ($what).

1. Положите в папку курса файл server.conf с такими строками (пароль в него не пишется):

host = $server_name
port = $port
dbname = $database
user = $role
connect_timeout = 5

2. На каждом компьютере класса добавьте в файл ~/.pgpass пользователя, под которым
   запускаются программы, строку (вместо ПАРОЛЬ — пароль роли; знаки «:» и «\\» в нём
   пишутся как «\\:» и «\\\\»), и сделайте файл доступным только ему: chmod 600 ~/.pgpass

$server_name:$port:$database:$role:ПАРОЛЬ

3. Разрешите компьютерам класса подключаться к серверу: listen_addresses в postgresql.conf
   и строка в pg_hba.conf, например
   host $database $role 192.168.1.0/24 scram-sha-256
   (подробно — docs/server.md).
EOF
