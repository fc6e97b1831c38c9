# SPDX-License-Identifier: MIT
"""Ending the processes the benchmark starts."""

import subprocess


def stop_process(process, grace_seconds=5):
    """Asks the process to end, then kills it if it does not."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace_seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
