# SPDX-License-Identifier: MIT
"""Pings a program's top-level X window with _NET_WM_PING, as a window
manager does to tell a hung program from a busy one, and records when each
ping was answered."""

import select
import time

from Xlib import X, display, error
from Xlib.protocol import event as xevent

from silence import Ping


class WindowPinger:
    def __init__(self, display_name, pid, title_prefix):
        self._pid = pid
        self._title_prefix = title_prefix
        self._display = display.Display(display_name)
        self._root = self._display.screen().root
        atom = self._display.intern_atom
        self._wm_protocols = atom('WM_PROTOCOLS')
        self._net_wm_ping = atom('_NET_WM_PING')
        self._net_wm_pid = atom('_NET_WM_PID')
        self._net_wm_name = atom('_NET_WM_NAME')
        self._wm_class = atom('WM_CLASS')
        # Qt sends its answer to the root window for the clients that select
        # StructureNotify or SubstructureRedirect there. StructureNotify
        # receives it and leaves the redirect, and so the mapping of windows,
        # to the X server: no window manager is needed.
        self._root.change_attributes(event_mask=X.StructureNotifyMask)
        self._display.flush()
        self.window = None
        self.pings = {}                # stamp -> Ping
        self._next_stamp = 1

    def close(self):
        self._display.close()

    def find_window(self):
        """The program's main window once it exists; None before."""
        if self.window is None:
            windows = self.program_windows()
            main = [w for w in windows if self._title(w).startswith(self._title_prefix)]
            if main:
                self.window = max(main, key=lambda w: self._area(w))
        return self.window

    def program_windows(self):
        """The program's top-level windows that carry a class, as real
        windows do (Qt's helper windows have none)."""
        found = []
        for window in self._root.query_tree().children:
            try:
                pid = window.get_full_property(self._net_wm_pid, X.AnyPropertyType)
                if pid is None or pid.value[0] != self._pid:
                    continue
                if window.get_full_property(self._wm_class, X.AnyPropertyType) is not None:
                    found.append(window)
            except error.XError:
                pass                   # gone meanwhile
        return found

    def viewable_titles(self):
        titles = []
        for window in self.program_windows():
            try:
                if window.get_attributes().map_state == X.IsViewable:
                    titles.append(self._title(window))
            except error.XError:
                pass
        return titles

    def title(self):
        return self._title(self.window) if self.window is not None else ''

    def size(self):
        geometry = self.window.get_geometry()
        return geometry.width, geometry.height

    def ping(self):
        stamp = self._next_stamp
        self._next_stamp += 1
        message = xevent.ClientMessage(
            window=self.window, client_type=self._wm_protocols,
            data=(32, [self._net_wm_ping, stamp, self.window.id, 0, 0]))
        self.window.send_event(message, event_mask=X.NoEventMask)
        self._display.flush()
        self.pings[stamp] = Ping(time.monotonic())

    def wait(self, timeout):
        """Takes the answers that come within timeout seconds."""
        self._take_answers()
        if timeout > 0:
            select.select([self._display], [], [], timeout)
        self._take_answers()

    def outstanding(self):
        return sum(1 for ping in self.pings.values() if ping.answered is None)

    def _take_answers(self):
        while self._display.pending_events():
            answer = self._display.next_event()
            now = time.monotonic()
            if answer.type != X.ClientMessage or answer.client_type != self._wm_protocols:
                continue
            _, data = answer.data
            if data[0] != self._net_wm_ping or self.window is None or data[2] != self.window.id:
                continue
            ping = self.pings.get(data[1])
            if ping is not None and ping.answered is None:
                ping.answered = now

    def _title(self, window):
        try:
            name = window.get_full_property(self._net_wm_name, X.AnyPropertyType)
            if name is not None:
                value = name.value
                return value.decode('utf-8', 'replace') if isinstance(value, bytes) else str(value)
            legacy = window.get_wm_name()
            return legacy if isinstance(legacy, str) else (legacy or b'').decode('latin-1')
        except error.XError:
            return ''

    @staticmethod
    def _area(window):
        try:
            geometry = window.get_geometry()
            return geometry.width * geometry.height
        except error.XError:
            return 0
