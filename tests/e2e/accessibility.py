#!/usr/bin/python3
"""What a screen reader sees of the running window, read through AT-SPI:
every control named, the rule toggles by their lines with their pressed
state, a press by the screen reader toggling one, and after a conversion
the status line and the code view readable.

Usage: accessibility.py EXPECTED_CODE_FILE
Exits 0 when all holds; otherwise prints what did not and exits 1."""
import sys
import time

import pyatspi

TOGGLES = {  # name: pressed at a first start
    "Linie links": False,
    "Linien zwischen den Spalten": True,
    "Linie rechts": False,
    "Linie oben": False,
    "Linie unter der Kopfzeile": True,
    "Linien zwischen den Zeilen": False,
    "Linie unten": False,
}
# Every control a user works, by role and name.
NAMED = [
    ("push button", "Zwischenablage konvertieren"),
    ("radio button", "Linksbündig"),
    ("radio button", "Zentriert"),
    ("radio button", "Rechtsbündig"),
    ("check box", "Tabelle beschriften"),
    ("text", "Beschriftung"),
    ("radio button", "unter"),
    ("radio button", "über der Tabelle"),
    ("text", "Label"),
    ("check box", "Spalten wie im Blatt"),
    ("check box", "Zeilenverbund (multirow)"),
    ("check box", "Farben übernehmen"),
    ("check box", "Unicode lassen"),
    ("combo box", "klassisch"),
    ("combo box", "LaTeX lassen"),
    ("combo box", "automatisch"),
    ("text", "LaTeX-Code der letzten Konvertierung"),
    ("label", "Meldung"),
]

failures = []


def wait_for(condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = condition()
            if value:
                return value
        except Exception:  # the tree changes under us while it is read
            pass
        time.sleep(0.1)
    return None


def the_window():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Quorvel" and app.childCount > 0:
            return app
    return None


def nodes(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        stack.extend(node)


def find(app, role, name):
    for node in nodes(app):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def pressed(node):
    state = node.getState()
    return state.contains(pyatspi.STATE_CHECKED) or state.contains(pyatspi.STATE_PRESSED)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


app = wait_for(the_window, 30)
if app is None:
    print("no application 'Quorvel' on the accessibility bus")
    sys.exit(1)

for role, name in NAMED:
    if not wait_for(lambda: find(app, role, name), 5):
        failures.append(f"no {role} named {name!r}")

for name, down in TOGGLES.items():
    toggle = find(app, "push button", name)
    if toggle is None:
        failures.append(f"no toggle named {name!r}")
    elif pressed(toggle) != down:
        failures.append(f"toggle {name!r} reports pressed={pressed(toggle)}, not {down}")
    elif not toggle.description:
        failures.append(f"toggle {name!r} has no description")

# The screen reader presses the left-rule toggle: it reports itself down.
left = find(app, "push button", "Linie links")
if left is not None:
    left.queryAction().doAction(0)
    if not wait_for(lambda: pressed(find(app, "push button", "Linie links")), 10):
        failures.append("the toggle pressed through AT-SPI does not report itself pressed")

convert = find(app, "push button", "Zwischenablage konvertieren")
if convert is not None:
    convert.queryAction().doAction(0)
    expected = open(sys.argv[1], encoding="utf-8").read()
    code = wait_for(lambda: text_of(find(app, "text", "LaTeX-Code der letzten Konvertierung"))
                    == expected, 20)
    if not code:
        failures.append("the code view does not read as the converted code")
    status = wait_for(lambda: find(app, "label", "Meldung").description.startswith("Text: "), 10)
    if not status:
        failures.append("the status line does not read what the click did")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
