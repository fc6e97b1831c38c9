# SPDX-License-Identifier: MIT
"""How long the viewer's window stops answering while it loads a big log,
filters it on a common word, and follows a burst appended to it.

Run it with `bash bench/run-respond.sh [--size-gb N] [--burst-gb N]`, which
builds tarnwell and tarnwell_genlog in build/ first; it needs the packages
of scripts/deps.sh (Xvfb, xdotool, python3-xlib) and Debian's python3.
`--size-gb 1` gives a quick run; `--screenshots DIR` keeps the screen at the
end of each phase, to see that the filter and the burst were shown.

The load and the burst are also timed by the bytes the program has read:
the burst should be taken in at no less than half the load's speed.

With `--pipe` the program reads its standard input, a pipe that `cat`
writes the log into and then the burst (as `cmd | tarnwell`): the window
keeps up with the pipe through its spool. The load and the burst are then
timed by their writer, which can end only once the program has taken all
but the pipe's last bytes.

While it loads, the log's text (right of the line numbers) is grabbed
every 20 ms: the report tells when its last lines were first on screen as
they are once it is loaded. Before the program starts, `wc -l` reads the
log (the floor: a plain read that finds each line feed) in the same page
cache state: the load's speed is told against it. With `--cold` the log's
pages are dropped from the page cache (posix_fadvise, no root needed)
before the floor and before the program; the virtual disk's host may
still cache them.

The program runs in a private Xvfb on a copy of a generated log (the log is
generated once in the temporary folder and reused). Its main window is
pinged with _NET_WM_PING every 100 ms, as a window manager does to tell a
hung program; Qt answers on the GUI thread, so the longest time a ping
waited, or the longest gap between answers while pings waited, is the
longest time a user's click would have gone unanswered. The target is under
250 ms in each phase. On a shared machine the figures are noisy.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from typing import Optional

from cpu_watch import CpuWatch
from dialog_layout import DialogLayout
from io_watch import IoWatch
from processes import stop_process
from screen_watch import ScreenWatch
from silence import longest_silence
from virtual_display import VirtualDisplay
from window_pinger import WindowPinger

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
PING_PERIOD = 0.1
TARGET = 0.25
# A phase is over once the program has used less than a tenth of a core
# for 1.5 s and has answered every ping. CPU time counts every thread, so
# this holds whether the work runs on the GUI thread or beside it; an
# idle viewer only polls its file every 100 ms. The log is in the page cache
# (it was just copied), so the work is not waiting on the disk meanwhile.
QUIET_SPAN = 1.5
QUIET_SHARE = 0.1
# The log's text is grabbed this often while it loads.
GRAB_PERIOD = 0.02
# A burst whose writer leaves less than this unread has been read as fast
# as it was written: no speed of the program's own is told from it.
BACKLOG = 64 << 20


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--size-gb', type=float, default=4, help='size of the log loaded (default 4)')
    parser.add_argument('--burst-gb', type=float, default=1, help='size of the burst appended (default 1)')
    parser.add_argument('--word', default='request',
                        help='filter word (default "request", in about a fifth of the generated lines)')
    parser.add_argument('--build-dir', default=os.path.join(REPO, 'build'),
                        help='where bin/tarnwell and bin/tarnwell_genlog are (default: build/)')
    parser.add_argument('--timeout', type=float, default=600, help='seconds allowed for each phase')
    parser.add_argument('--pipe', action='store_true',
                        help='the log and the burst come through standard input, not a file')
    parser.add_argument('--cold', action='store_true',
                        help="drops the log's pages from the page cache before reading it")
    parser.add_argument('--screenshots', metavar='DIR',
                        help='saves the screen at the end of each phase there, to check what was measured')
    args = parser.parse_args()
    if round(args.size_gb * 1024) < 1 or round(args.burst_gb * 1024) < 1:
        parser.error('the log and the burst need at least 1 MiB')
    return args


def generated_log(genlog, megabytes, name, seed):
    """The generated log kept in the temporary folder, made when missing."""
    path = os.path.join(tempfile.gettempdir(), name.format(megabytes))
    if not os.path.isfile(path):
        print(f'generating {path}', flush=True)
        subprocess.run([genlog, path, str(megabytes), str(seed)], check=True)
    return path


@dataclass
class Phase:
    name: str
    silence: float                     # seconds
    pings: int
    cpu: float                         # CPU seconds the program used
    busy: float                        # seconds until its work was done
    intake: Optional[float] = None     # MB/s at which it read its bytes
    written: Optional[float] = None    # seconds the burst's writer took
    backlog: Optional[float] = None    # MB/s at which it read what waited once written


def drop_from_cache(path):
    """Writes the file's pages out and drops them from the page cache."""
    with open(path, 'rb+') as stream:
        os.fsync(stream.fileno())
        os.posix_fadvise(stream.fileno(), 0, 0, os.POSIX_FADV_DONTNEED)


@dataclass
class Floor:
    seconds: float
    lines: int


def read_floor(path, cold):
    """How long `wc -l` takes to read the log, and its line count."""
    if cold:
        drop_from_cache(path)
    start = time.monotonic()
    counted = subprocess.run(['wc', '-l', path], check=True, capture_output=True, text=True)
    seconds = time.monotonic() - start
    if cold:
        drop_from_cache(path)
    return Floor(seconds, int(counted.stdout.split()[0]))


class RespondBench:
    def __init__(self, args, work_dir, display_name, log_path):
        self._args = args
        self._work_dir = work_dir
        self._display_name = display_name
        self._log_path = log_path
        self._env = dict(os.environ, DISPLAY=display_name, QT_QPA_PLATFORM='xcb',
                         XDG_CONFIG_HOME=os.path.join(work_dir, 'config'))
        self._env.pop('WAYLAND_DISPLAY', None)
        self._program = None
        self._pinger = None
        self._cpu = None
        self._io = None
        self._pipe = None                  # the write end of the program's standard input
        self._next_ping = 0.0
        self.phases = []
        self.started = self.window_found = None
        self._screen = None
        self.last_lines_shown = None       # (first shown, unchanged from)
        self.peak_memory = None            # bytes, once loaded

    def run(self, burst_path):
        program = os.path.join(self._args.build_dir, 'bin', 'tarnwell')
        read_end = subprocess.DEVNULL
        if self._args.pipe:
            read_end, self._pipe = os.pipe()
        with open(os.path.join(self._work_dir, 'tarnwell.out'), 'wb') as output:
            self.started = time.monotonic()
            self._program = subprocess.Popen([program] + ([] if self._args.pipe else [self._log_path]),
                                             env=self._env, stdin=read_end, stdout=output, stderr=output)
        if self._args.pipe:
            os.close(read_end)
        self._pinger = WindowPinger(self._display_name, self._program.pid, 'Tarnwell')
        self._cpu = CpuWatch(self._program.pid)
        self._io = IoWatch(self._program.pid)
        self._measure_load()
        layout = DialogLayout(os.path.join(REPO, 'src', 'res', 'DialogTemplate.cpp'), self._pinger.size())
        self._measure_filter(layout)
        self._measure_burst(layout, burst_path)
        self._warn_about_other_windows()

    def stop(self):
        if self._pipe is not None:
            os.close(self._pipe)
        if self._screen is not None:
            self._screen.close()
        if self._pinger is not None:
            self._pinger.close()
        if self._io is not None:
            self._io.close()
        stop_process(self._program)

    def first_answer(self):
        answers = [ping.answered for ping in self._pinger.pings.values() if ping.answered is not None]
        return min(answers) if answers else None

    # The title names the file once it is open, before or after its lines
    # are read depending on where the reading runs: the load is over when
    # the title says so and the program has settled as well. Pings start
    # once the window exists; the startup before is printed apart.
    def _measure_load(self):
        if self._args.pipe:
            self._measure_written('load through a pipe', self._log_path)
            return
        name = os.path.basename(self._log_path)
        self._measure('load', self.started,
                      lambda: name in self._pinger.title() and self._settled(self.started), self._grab_text)
        self._note_intake(self.started, os.path.getsize(self._log_path))
        if self._screen is not None:
            self.last_lines_shown = self._screen.final_shown()
        self.peak_memory = peak_memory(self._program.pid)

    def _grab_text(self, now):
        """Grabs the log's text, right of the gutter and left of the scroll bar."""
        if self._screen is None:
            if self._pinger.window is None:
                return
            layout = DialogLayout(os.path.join(REPO, 'src', 'res', 'DialogTemplate.cpp'), self._pinger.size())
            left, top, right, bottom = layout.edges('IDC_LOG_VIEW')
            # The gutter is about 120 pixels; the scroll bars about 20.
            rect = (left + 160, top + 4, right - left - 200, bottom - top - 30)
            self._screen = ScreenWatch(self._display_name, self._pinger.window.id, rect)
        self._screen.grab(now)

    def _measure_filter(self, layout):
        self._click(layout, 'IDC_SEARCH')
        self._xdotool('type', '--delay', '20', self._args.word)
        self._settle()
        clicked = self._click_while_pinging(layout, 'IDC_FILTER_ADD_TEXT')
        start = time.monotonic()
        self._measure(f'filter "{self._args.word}"', start,
                      lambda: clicked.poll() is not None and self._settled(start))

    def _measure_burst(self, layout, burst_path):
        # Unfiltered and following the end, as after opening the log.
        for control in ('IDC_FILTER_REMOVE', 'IDC_LOG_BOTTOM'):
            self._click(layout, control)
            self._settle()
        start, written = self._measure_written(f'burst {self._args.burst_gb:g} GB', burst_path)
        if not self._args.pipe:
            self._note_intake(start, os.path.getsize(burst_path))
            self._note_backlog(start, written, os.path.getsize(burst_path))

    def _measure_written(self, name, path):
        """A phase that lasts while cat writes path into the log (appended
        to its file, or into the pipe) and until the program has settled;
        returns when the writer started and ended."""
        start = time.monotonic()
        if self._args.pipe:
            writer = subprocess.Popen(['cat', path], stdout=self._pipe)
        else:
            with open(self._log_path, 'ab') as log:
                writer = subprocess.Popen(['cat', path], stdout=log)
        written = []

        def done():
            if not written:
                if writer.poll() is None:
                    return False
                if writer.returncode != 0:
                    raise RuntimeError(f'writing {path} failed')
                written.append(time.monotonic())
            return self._settled(written[0])
        try:
            self._measure(name, start, done)
        finally:
            stop_process(writer)
        if self._args.pipe:
            # The writer ends once all but the pipe's last bytes were taken.
            self.phases[-1].intake = os.path.getsize(path) / 1e6 / (written[0] - start)
        return start, written[0]

    # The speed at which the last phase took its nbytes in, from its first
    # MiB read after since (the start of the program or of the writer) to
    # its last.
    def _note_intake(self, since, nbytes):
        first = self._io.reached(since, 1 << 20)
        end = self._io.reached(since, nbytes)
        if first is not None and end is not None and end > first:
            self.phases[-1].intake = (nbytes - (1 << 20)) / 1e6 / (end - first)

    # How fast the burst was read once its writer was done, when much of it
    # was still waiting then: the writer no longer sets the pace.
    def _note_backlog(self, start, written, nbytes):
        phase = self.phases[-1]
        phase.written = written - start
        waiting = nbytes - self._io.read_between(start, written)
        end = self._io.reached(start, nbytes)
        if waiting >= BACKLOG and end is not None and end > written:
            phase.backlog = waiting / 1e6 / (end - written)

    def _measure(self, name, start, done, tick=None):
        end = self._pump(done, name, tick)
        pings = [ping for ping in self._pinger.pings.values() if start <= ping.sent < end]
        busy = self._cpu.last_busy(start, end, QUIET_SHARE) - start
        self.phases.append(Phase(name, longest_silence(pings, start, end), len(pings),
                                 self._cpu.used(start, end), busy))
        if self._args.screenshots:
            os.makedirs(self._args.screenshots, exist_ok=True)
            path = os.path.join(self._args.screenshots, f'{len(self.phases)}-{name.split()[0]}.png')
            subprocess.run(['import', '-window', 'root', path], env=self._env, check=True)

    def _settled(self, since):
        return self._pinger.outstanding() == 0 and self._cpu.quiet(since, QUIET_SPAN, QUIET_SHARE)

    def _settle(self):
        since = time.monotonic()
        self._pump(lambda: self._settled(since), 'settling')

    def _pump(self, done, what, tick=None):
        """Pings every PING_PERIOD and takes answers until done() holds;
        returns when it did. done() sees the answers taken so far and not
        the ping about to go, which has had no time to be answered. tick,
        when given, is called at least every GRAB_PERIOD."""
        deadline = time.monotonic() + self._args.timeout
        while True:
            now = time.monotonic()
            if self._program.poll() is not None:
                raise RuntimeError(f'tarnwell ended (status {self._program.returncode}) during {what}')
            self._cpu.sample()
            if tick is not None:
                tick(now)
            if self._pinger.window is not None and done():
                return now
            if now > deadline:
                raise RuntimeError(f'{what} took more than {self._args.timeout:g} s')
            if now >= self._next_ping:
                if self._pinger.find_window() is not None:
                    self.window_found = self.window_found or now
                    self._pinger.ping()
                # After a late wake the next ping is a whole period away.
                self._next_ping = max(self._next_ping, now - PING_PERIOD) + PING_PERIOD
            wait = max(0.0, self._next_ping - time.monotonic())
            self._pinger.wait(wait if tick is None else min(wait, GRAB_PERIOD))

    def _click(self, layout, control):
        self._click_while_pinging(layout, control).wait()

    def _click_while_pinging(self, layout, control):
        x, y = layout.center(control)
        return subprocess.Popen(['xdotool', 'mousemove', '--window', str(self._pinger.window.id),
                                 str(x), str(y), 'click', '1'], env=self._env)

    def _xdotool(self, *args):
        subprocess.run(['xdotool', *args], env=self._env, check=True)

    def _warn_about_other_windows(self):
        main = self._pinger.title()
        for title in self._pinger.viewable_titles():
            if title != main:
                print(f'warning: tarnwell also shows a window "{title}"')


def print_intake(load, burst):
    """The burst's speed against the load's: the whole burst's, from the
    writer's start, and what waited once it was written."""
    if not load.intake or not burst.intake or burst.written is None:
        return
    print(f'burst written in {burst.written:.2f} s (the writer shares the cores with the program),'
          f' read at {burst.intake / load.intake:.2f} of the load\'s speed')
    if burst.backlog is None:
        print('the program kept up with the writer: no backlog to time')
        return
    verdict = 'ok' if burst.backlog >= load.intake / 2 else 'under target'
    print(f'what waited once the burst was written: read at {burst.backlog:.0f} MB/s,'
          f' {burst.backlog / load.intake:.2f} of the load\'s speed (target: at least half)  {verdict}')


def peak_memory(pid):
    with open(f'/proc/{pid}/status') as status:
        for line in status:
            if line.startswith('VmHWM:'):
                return int(line.split()[1]) * 1024
    return None


def print_load(bench, floor, size):
    """When the log's last lines were on screen, its speed against the
    floor's, and its memory against 1.5 bytes a line plus 30 MB."""
    if bench.last_lines_shown is not None:
        first, stayed = bench.last_lines_shown
        print(f'last lines on screen {first - bench.started:.2f} s after start'
              f' (unchanged from {stayed - bench.started:.2f} s)')
    floor_speed = size / 1e6 / floor.seconds
    load = bench.phases[0]
    print(f'floor: wc -l read {size / 2**30:.2f} GiB ({floor.lines} lines) in {floor.seconds:.2f} s'
          f' ({floor_speed:.0f} MB/s)'
          + (f'; load at {load.intake:.0f} MB/s, {floor_speed / load.intake:.2f}x the floor\'s time'
             if load.intake else ''))
    if bench.peak_memory is not None:
        allowed = 1.5 * floor.lines + 30e6
        verdict = 'ok' if bench.peak_memory <= allowed else 'over target'
        print(f'peak memory once loaded {bench.peak_memory / 1e6:.1f} MB;'
              f' 1.5 bytes a line plus 30 MB: {allowed / 1e6:.1f} MB  {verdict}')


def print_report(bench):
    found = bench.window_found - bench.started
    first = bench.first_answer()
    print(f'window found {found:.2f} s after start, first answer at '
          + (f'{first - bench.started:.2f} s' if first else 'none')
          + ' (startup is not part of any phase)')
    print(f'{"phase":<22}{"longest silence":>16}{"pings":>7}{"app CPU":>10}{"busy for":>10}{"read at":>12}')
    for phase in bench.phases:
        verdict = 'ok' if phase.silence < TARGET else 'over target'
        intake = f'{phase.intake:>7.0f} MB/s' if phase.intake else ' ' * 12
        print(f'{phase.name:<22}{phase.silence * 1000:>13.0f} ms{phase.pings:>7}'
              f'{phase.cpu:>8.2f} s{phase.busy:>8.2f} s{intake}  {verdict}')
        if phase.cpu < 0.05:
            print(f'warning: tarnwell hardly worked during "{phase.name}": did the click miss?')
    print_intake(bench.phases[0], bench.phases[-1])
    print(f'target: under {TARGET * 1000:.0f} ms in each phase; {os.cpu_count()} cores, '
          f'load average {os.getloadavg()[0]:.2f} at the end: figures are noisy while other work runs')


def main():
    args = parse_arguments()
    # SIGTERM and SIGHUP end the run through the same clean-up as Ctrl+C.
    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, lambda number, frame: sys.exit(128 + number))
    genlog = os.path.join(args.build_dir, 'bin', 'tarnwell_genlog')
    for binary in (genlog, os.path.join(args.build_dir, 'bin', 'tarnwell')):
        if not os.access(binary, os.X_OK):
            print(f'respond_bench: no {binary}: build tarnwell and tarnwell_genlog first', file=sys.stderr)
            return 2
    base = generated_log(genlog, round(args.size_gb * 1024), 'tarnwell-bench-{}MB.log', 1)
    burst = generated_log(genlog, round(args.burst_gb * 1024), 'tarnwell-bench-burst-{}MB.log', 2)
    work_dir = tempfile.mkdtemp(prefix='tarnwell-respond-')
    bench = None
    try:
        # The generated log stays as it is for the next run: the burst goes
        # to a copy, which also puts the copy in the page cache.
        log_path = os.path.join(work_dir, 'respond.log')
        print(f'copying {base} to {log_path}', flush=True)
        shutil.copyfile(base, log_path)
        size = os.path.getsize(log_path)
        floor = None if args.pipe else read_floor(log_path, args.cold)
        print(f'log {size / 2**30:.2f} GiB{" (cold)" if args.cold else ""}, burst {os.path.getsize(burst) / 2**30:.2f} GiB,'
              f' word "{args.word}"', flush=True)
        with VirtualDisplay(os.path.join(work_dir, 'xvfb.out')) as display:
            bench = RespondBench(args, work_dir, display.name, log_path)
            try:
                bench.run(burst)
            finally:
                bench.stop()
        print_report(bench)
        if floor is not None:
            print_load(bench, floor, size)
    except RuntimeError as failure:
        print(f'respond_bench: {failure}', file=sys.stderr)
        for name in ('tarnwell.out', 'xvfb.out'):
            path = os.path.join(work_dir, name)
            if os.path.isfile(path) and os.path.getsize(path):
                print(f'--- {name}', file=sys.stderr)
                with open(path, errors='replace') as output:
                    sys.stderr.write(output.read()[-4000:])
        return 1
    finally:
        shutil.rmtree(work_dir, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
