#!/usr/bin/python3
"""The calendar as a screen reader reads it over AT-SPI: the page of a Saturday, a
Sunday and a holiday, turned with the "next day" button as a screen reader presses it,
and the date field as typed. Run on a display and a session bus of its own (see
screen_reader.sh); the program is started with today's date moved to 6 March 2010.

    screen_reader.py PROGRAM FOLDER
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program, folder = sys.argv[1], sys.argv[2]

# The pages in turn: what the left page says (year, month, day, weekday), the words
# for the red of the day and of the weekday, and texts that must be somewhere on it.
# The panes, named by their headings, and the notes pane are on every page.
PANES = ["Что отмечаем?", "Именины:", "Юмор", "Технология", "Заметка на сегодня (читаем)"]
PAGES = [
    (("2010", "Март", "6", "Суббота"), "", "выходной",
     ["Суббота в марте", "Тимофей", "Шутка субботы", "Совет субботы", "07:31", "18:09", "10:38"]),
    (("2010", "Март", "7", "Воскресенье"), "", "выходной", ["Воскресенье в марте"]),
    (("2010", "Март", "8", "Понедельник"), "праздник", "",
     ["Международный женский день", "07:20", "18:25", "11:05", "Купить цветы"]),
]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def nodes(node):
    """Every accessible below node, node included, with its role, name,
    description and text, as a screen reader walks them."""
    try:
        role, name, description = node.getRoleName(), node.name, node.description
    except Exception:  # an element that went away while we walked
        return
    try:
        text = node.queryText().getText(0, -1)
    except NotImplementedError:
        text = ""
    yield node, role, name, description, text
    for child in node:
        if child is not None:
            yield from nodes(child)


# What the program announced of its own accord: a screen reader follows these events.
announced = []


def on_change(event):
    announced.append((event.type, event.source.name, event.source.description))


def wait_for(what, find, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while GLib.MainContext.default().iteration(False):
            pass
        found = find()
        if found:
            return found
        time.sleep(0.2)
    fail("no " + what)


def window():
    # The list of programs is kept from the first look: ask again each time.
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clear_cache()
    for app in desktop:
        if app is None:
            continue
        for frame in app:
            # A frame, so that a reader announces the window as it opens, by the
            # application title (the caption's trailing blank is no part of the name).
            if frame is not None and frame.getRoleName() == "frame" and frame.name == "Тервалия":
                return frame
    return None


def labelled(frame, name):
    return [n for n in nodes(frame) if n[1] == "label" and n[2] == name]


def check_page(frame, said, day_red, weekday_red, texts):
    everything = list(nodes(frame))
    year, month, day, weekday = said
    for name in said:
        if not labelled(frame, name):
            fail("the page of %s %s does not say %r" % (day, month, name))
    for name, words in ((day, day_red), (weekday, weekday_red)):
        description = labelled(frame, name)[0][3]
        if description != words:
            fail("%r is described as %r, not %r" % (name, description, words))
    for pane in PANES:
        found = [n[0] for n in everything if n[1] == "text" and n[2] == pane]
        if not found:
            fail("there is no pane %r" % pane)
        if found[0].childCount:
            fail("the pane %r has %d parts of its own" % (pane, found[0].childCount))
    for text in texts:
        if not any(text in n[2] or text in n[4] for n in everything):
            fail("the page of %s %s does not hold %r" % (day, month, text))
    print("page: %s; red of the day %r, of the weekday %r" % (", ".join(said), day_red, weekday_red))


def press(node, action):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            actions.doAction(i)
            return
    fail("%s %r cannot be pressed" % (node.getRoleName(), node.name))


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
calendar = subprocess.Popen([program, "--folder", folder, "--date", "06.03"], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    frame = wait_for("calendar window on the accessibility bus", window)
    # Nor a pane's viewport (a filler) or its scroll bars, hidden or not: a pane is
    # one text, read whole through its text.
    fillers = [n for n in nodes(frame) if n[1] == "filler"]
    hidden = [n for n in nodes(frame) if n[2] == "перекодировка" or n[1] == "scroll bar"]
    if fillers or hidden:
        fail("the reader meets %d nameless fillers and %d hidden buttons or scroll bars" % (len(fillers), len(hidden)))
    pyatspi.Registry.registerEventListener(on_change, "object:property-change:accessible-name",
                                           "object:property-change:accessible-description")
    for i, (said, day_red, weekday_red, texts) in enumerate(PAGES):
        if i > 0:
            button = [n[0] for n in nodes(frame) if n[1] == "push button" and n[2] == "Следующий день"][0]
            del announced[:]
            press(button, "Press")
            wait_for("page of %s %s" % (said[2], said[1]), lambda: labelled(frame, said[3]))
            wait_for("announcement of %r" % said[3],
                     lambda: any(e[0].endswith("accessible-name") and e[1] == said[3] for e in announced), 10)
            if day_red != PAGES[i - 1][1]:
                wait_for("announcement of %r" % day_red,
                         lambda: any(e[0].endswith("accessible-description") and e[2] == day_red for e in announced), 10)
        check_page(frame, said, day_red, weekday_red, texts)

    links = [n for n in nodes(frame) if n[1] == "link"]
    if [n[2] for n in links] != ["Сайт программы"]:
        fail("the links are %r" % [n[2] for n in links])
    print("link: %r" % links[0][2])

    field = [n[0] for n in nodes(frame) if n[1] == "text" and n[2] == "дата (дд.мм):"][0]
    for typed, read in (("", "  .  "), ("0803", "08.03")):
        if typed:
            field.queryComponent().grabFocus()
            wait_for("focus in the date field", lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10)
            subprocess.run(["xdotool", "type", "--delay", "50", typed], check=True)
        wait_for("date field reading %r" % read, lambda: field.queryText().getText(0, -1) == read, 10)
        print("date field: %r" % field.queryText().getText(0, -1))
finally:
    calendar.terminate()
    calendar.wait()
print("PASS: screen reader")
