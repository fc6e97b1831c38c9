# SPDX-License-Identifier: MIT
"""The bytes a process has read (rchar of /proc/PID/io: every read and
pread, whatever the page cache held), sampled often on a thread of its own,
to tell when it has read a file through: how fast it takes a log in."""

import bisect
import threading
import time

_PERIOD = 0.002


class IoWatch:
    def __init__(self, pid):
        self._io_path = f'/proc/{pid}/io'
        self._times = []               # time.monotonic()
        self._read = []                # bytes read by then
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def close(self):
        self._stop.set()
        self._thread.join()

    def read_between(self, start, end):
        """The bytes read from start to end, to the nearest samples."""
        with self._lock:
            return self._at(end) - self._at(start)

    def reached(self, since, nbytes):
        """When the process had read nbytes more than it had at since; None
        when it has not yet."""
        with self._lock:
            index = bisect.bisect_right(self._times, since)
            at = bisect.bisect_left(self._read, self._at(since) + nbytes, lo=index)
            return self._times[at] if at < len(self._times) else None

    def _at(self, when):
        index = bisect.bisect_right(self._times, when)
        return self._read[max(index - 1, 0)] if self._read else 0

    def _run(self):
        while not self._stop.wait(_PERIOD):
            try:
                with open(self._io_path) as io:
                    fields = dict(line.split(': ') for line in io.read().splitlines())
            except OSError:
                return                 # the process ended
            with self._lock:
                self._times.append(time.monotonic())
                self._read.append(int(fields['rchar']))
