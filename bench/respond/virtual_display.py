# SPDX-License-Identifier: MIT
"""A private Xvfb server on a free display number, stopped on exit."""

import os
import select
import subprocess

from processes import stop_process


class VirtualDisplay:
    def __init__(self, log_path, screen='1280x800x24'):
        self._log_path = log_path
        self._screen = screen
        self._server = None
        self.name = None

    def __enter__(self):
        reader, writer = os.pipe()
        with open(self._log_path, 'wb') as log:
            # -displayfd: Xvfb takes the first free number and writes it
            # once it accepts clients.
            self._server = subprocess.Popen(
                ['Xvfb', '-displayfd', str(writer), '-screen', '0', self._screen, '-nolisten', 'tcp'],
                pass_fds=(writer,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        os.close(writer)
        try:
            number = b''
            while not number.endswith(b'\n'):
                if not select.select([reader], [], [], 30)[0]:
                    raise RuntimeError('Xvfb did not start; see ' + self._log_path)
                chunk = os.read(reader, 16)
                if not chunk:
                    raise RuntimeError('Xvfb stopped; see ' + self._log_path)
                number += chunk
        except BaseException:
            self.__exit__(None, None, None)
            raise
        finally:
            os.close(reader)
        self.name = ':' + number.decode().strip()
        return self

    def __exit__(self, *exc):
        stop_process(self._server)

