#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keeps appending realistic lines to a log, so that Tarnwell has something to
# follow: bash examples/append-lines.sh [FILE]. Without FILE it appends to a
# fresh copy of sample.log in the temporary directory, so that the tracked
# sample stays as it is. Ctrl+C stops it; the copy is left for the viewer.
set -euo pipefail
if (($#)); then
  log=$1
else
  log=$(mktemp --tmpdir --suffix=.log tarnwell-sample.XXXXXX)
  cp "$(dirname "$0")/sample.log" "$log"
fi
echo "Appending to $log (Ctrl+C stops): open that file in Tarnwell."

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
