#!/usr/bin/env bash
# The HTTP client against curl: a 4 KB page served by nginx on 127.0.0.1,
# fetched COUNT times (default 20000) with 20 transfers at once, first by
# our client (build/bin/http_fetch_bench), then by
# curl --parallel --parallel-max 20 on the same addresses, and each again
# on the HTTP/1.0 wire (--http10, curl -0). hyperfine times the whole
# commands side by side; /usr/bin/time -v gives their peak
# memory. Usage: bench/http_speed.sh [COUNT] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-20000}
runs=${2:-5}
driver=build/bin/http_fetch_bench
[ -x "$driver" ] || { echo "http_speed: build first (make build)" >&2; exit 2; }
for tool in nginx curl hyperfine /usr/bin/time; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] ||
        { echo "http_speed: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d)
nginx_pid=
cleanup() {
    if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A free port of 127.0.0.1.
port=
for _ in $(seq 50); do
    candidate=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "http_speed: no free port" >&2; exit 1; }

mkdir -p "$work/www" "$work/tmp"
head -c 3072 /dev/urandom | base64 -w 76 | head -c 4096 > "$work/www/page.html"
user_line=
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat > "$work/nginx.conf" <<CONF
$user_line
daemon off;
master_process on;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
"$nginx_bin" -e "$work/error.log" -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.02
done

url="http://127.0.0.1:$port/page.html"
ours="$driver $url $count 20"
ours10="$driver --http10 $url $count 20"
theirs="curl -s --parallel --parallel-max 20 -o /dev/null $url?[1-$count]"
# Both keep their 20 connections alive (HTTP/1.1); curl -0 is the wire of
# our keepalive=0 (HTTP/1.0, one connection per page).
theirs10="curl -s -0 --parallel --parallel-max 20 -o /dev/null $url?[1-$count]"
# A page per connection leaves each connection in TIME_WAIT on nginx's side
# for a minute, and 20000 of them fill most of the ephemeral port range; the
# kernel lets a new connection take over one that has waited a second. So
# every run starts a second after the one before, or the next run of a
# connection-per-page client spends its time looking for a free port.
settle="sleep 1.2"
echo "== one run of each (pages/s from the driver, peak memory from /usr/bin/time -v)"
$settle
/usr/bin/time -v $ours 2> "$work/ours.time"
grep -E 'Maximum resident|Elapsed' "$work/ours.time" | sed 's/^\s*/ours: /'
$settle
/usr/bin/time -v $theirs 2> "$work/curl.time" > /dev/null
grep -E 'Maximum resident|Elapsed' "$work/curl.time" | sed 's/^\s*/curl: /'
echo "== heap of the client per open connection"
$driver --hold 1000
echo "== hyperfine, $runs runs each"
hyperfine -N --warmup 1 --runs "$runs" --prepare "$settle" \
    -n ours "$ours" -n curl "$theirs" -n "ours --http10" "$ours10" -n "curl -0" "$theirs10"
