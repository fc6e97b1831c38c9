# SPDX-License-Identifier: MIT
"""The CPU time a process has used, sampled now and then, to tell when it
has finished a piece of work: its threads then stay almost idle."""

import bisect
import os
import time

_TICKS_PER_SECOND = os.sysconf('SC_CLK_TCK')


class CpuWatch:
    def __init__(self, pid):
        self._stat_path = f'/proc/{pid}/stat'
        self._times = []               # time.monotonic()
        self._cpu = []                 # CPU seconds then

    def sample(self):
        with open(self._stat_path) as stat:
            # The command name may hold spaces: the fields follow its ')'.
            fields = stat.read().rpartition(')')[2].split()
        user, system = int(fields[11]), int(fields[12])
        self._times.append(time.monotonic())
        self._cpu.append((user + system) / _TICKS_PER_SECOND)

    def used(self, start, end):
        """CPU seconds used between two times, to the nearest samples."""
        return self._at(end) - self._at(start)

    def quiet(self, since, span, share):
        """The process used less than share of one core over the last span
        seconds, all of them after since."""
        now = time.monotonic()
        return now - since >= span and self.used(now - span, now) < share * span

    def last_busy(self, start, end, share, step=0.5):
        """The end of the last step of [start, end] during which the process
        used at least share of one core; start if none. Steps of half a
        second hide the 10 ms granularity of the kernel's counts."""
        busy = start
        step_end = start + step
        while step_end <= end + step:
            if self.used(step_end - step, min(step_end, end)) >= share * step:
                busy = min(step_end, end)
            step_end += step
        return busy

    def _at(self, when):
        index = bisect.bisect_right(self._times, when)
        return self._cpu[max(index - 1, 0)] if self._cpu else 0.0
