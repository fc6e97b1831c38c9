# SPDX-License-Identifier: MIT
"""How long a window stayed silent, from the pings sent to it and the times
of their answers."""

from dataclasses import dataclass
from typing import Optional


@dataclass
class Ping:
    sent: float                       # time.monotonic()
    answered: Optional[float] = None


def longest_silence(pings, start, end):
    """The longest stretch in [start, end] during which a ping sent in that
    span was waiting and no answer came: it runs from the later of the last
    answer and the oldest waiting ping's sending to the next answer, or to
    end for pings never answered."""
    events = []
    for ping in pings:
        if start <= ping.sent < end:
            events.append((ping.sent, 0, id(ping)))
            finished = end if ping.answered is None else min(ping.answered, end)
            events.append((finished, 1, id(ping)))
    events.sort()
    waiting = {}
    last_answer = start
    longest = 0.0
    for when, is_answer, key in events:
        if not is_answer:
            waiting[key] = when
            continue
        if key not in waiting:
            continue
        longest = max(longest, when - max(last_answer, min(waiting.values())))
        del waiting[key]
        last_answer = when
    return longest
