# SPDX-License-Identifier: MIT
"""When a part of a window first showed what it shows at the end: the part
is grabbed again and again, and a digest of each grab kept with its time.
Used on the log's text, right of the line numbers, to tell when the log's
last lines were on screen as they are once it is loaded."""

import hashlib

from Xlib import X, display, error


class ScreenWatch:
    def __init__(self, display_name, window_id, rect):
        self._display = display.Display(display_name)
        self._window = self._display.create_resource_object('window', window_id)
        self._rect = rect              # x, y, width, height in the window
        self._grabs = []               # (time, digest)

    def close(self):
        self._display.close()

    def grab(self, now):
        x, y, width, height = self._rect
        try:
            image = self._window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        except error.XError:
            return                     # not mapped yet
        self._grabs.append((now, hashlib.blake2b(image.data, digest_size=16).digest()))

    def final_shown(self):
        """When the last grab's picture was first shown, and since when it
        stayed; None before any grab."""
        if not self._grabs:
            return None
        final = self._grabs[-1][1]
        first = next(when for when, digest in self._grabs if digest == final)
        stayed = self._grabs[-1][0]
        for when, digest in reversed(self._grabs):
            if digest != final:
                break
            stayed = when
        return first, stayed
