#!/usr/bin/env bash
# Keeps appending realistic lines to a log, so that Tarnwell has something to
# follow: bash examples/append-lines.sh [FILE] (default examples/sample.log).
# Ctrl+C stops it.
set -euo pipefail
log=${1:-"$(dirname "$0")/sample.log"}

levels=(INFO INFO INFO DEBUG WARN ERROR)
threads=(main worker-1 worker-2 http-exec-3 scheduler-0)
classes=(http.Dispatcher order.OrderService db.ConnectionPool auth.TokenService cache.CacheManager)
words=(request completed user session token cache query order payment retry timeout loaded)

sentence() {
  local n=$((4 + RANDOM % 8)) out=""
  for ((i = 0; i < n; i++)); do out+="${words[RANDOM % ${#words[@]}]} "; done
  echo "${out% }"
}

while true; do
  now=$(date -u '+%Y-%m-%d %H:%M:%S').$(printf '%03d' $((RANDOM % 1000)))
  level=${levels[RANDOM % ${#levels[@]}]}
  {
    printf '%s %-5s [%s] %s - %s id=%d\n' "$now" "$level" "${threads[RANDOM % ${#threads[@]}]}" \
      "${classes[RANDOM % ${#classes[@]}]}" "$(sentence)" $((RANDOM * 3))
    if [ "$level" = ERROR ]; then
      printf '    at com.example.%s.call(%s.java:%d)\n' "${classes[RANDOM % ${#classes[@]}]}" Main $((RANDOM % 500))
      printf '    at com.example.Main.run(Main.java:%d)\n' $((RANDOM % 500))
    fi
  } >> "$log"
  sleep "0.$((2 + RANDOM % 7))"
done
