# SPDX-License-Identifier: MIT
"""Where the main window's controls are, in pixels: the dialog template
gives them in dialog units, and the window's first size, the template's
size in pixels, gives the units."""

import re


class DialogLayout:
    def __init__(self, template_source, window_size):
        with open(template_source, encoding='utf-8') as source:
            text = source.read()
        size = re.search(r'MainSize\(\)\s*\{\s*return\s*\{(\d+),\s*(\d+)\}', text)
        if size is None:
            raise RuntimeError(f'no MainSize() in {template_source}')
        self._items = {name: tuple(map(int, rect)) for name, *rect in re.findall(
            r'\{(IDC_\w+),\s*\{(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\}', text)}
        # As CDialogUnits: a base unit is a whole number of pixels, four
        # horizontal or eight vertical dialog units.
        width, height = window_size
        self._base_x = round(4 * width / int(size.group(1)))
        self._base_y = round(8 * height / int(size.group(2)))

    def center(self, control):
        """The centre of a control such as 'IDC_SEARCH', in window pixels."""
        left, top, right, bottom = self.edges(control)
        return (left + right) // 2, (top + bottom) // 2

    def edges(self, control):
        """A control's left, top, right and bottom, in window pixels."""
        x, y, width, height = self._items[control]
        return (self._to_pixels(x, self._base_x, 4), self._to_pixels(y, self._base_y, 8),
                self._to_pixels(x + width, self._base_x, 4), self._to_pixels(y + height, self._base_y, 8))

    @staticmethod
    def _to_pixels(units, base, per_base):
        return (units * base + per_base // 2) // per_base
