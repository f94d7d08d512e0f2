#!/usr/bin/python3
"""Starts the launcher and reads it through the accessibility bus, as a screen reader does: hears
the window announced when it opens, then sets up and plays the movie through the bus alone (open
the editor, read its fields, browse, retitle, save, play), and ends the launcher.

    atspi_check.py <log file> <title> <new title> <file a player writes when started> <launcher>

The launcher is started in its own folder with its output in the log file. Prints one "ok:" or
"FAIL:" line per check and ends with status 1 when any failed.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

log_file, title, new_title, played, launcher_exe = sys.argv[1:6]
app_name = os.path.basename(launcher_exe)
failures = 0
passes = 0


def check(what, condition):
    global failures, passes
    if condition:
        passes += 1
        print("ok: " + what)
    else:
        failures += 1
        print("FAIL: " + what)
    return condition


def wait_for(find, timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            found = find()
        except Exception:  # an object that went away while it was read
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == app_name:
            return app
    return None


def descendants(root):
    for child in root:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def labelled_by(node):
    return [r.getTarget(0).name for r in node.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]


def window(role, name=None):
    app = application()
    if app is None:
        return None
    for child in app:
        if child is not None and child.getRoleName() == role and (name is None or child.name == name):
            return child
    return None


def named(root, role, name):
    matches = [n for n in descendants(root) if n.getRoleName() == role and n.name == name]
    return matches[0] if len(matches) == 1 else None


def press(node):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == "Press":
            actions.doAction(i)
            return True
    return False


def start_and_hear_the_window():
    """Starts the launcher and returns what the bus announced as the window that opened."""
    heard = []

    def activated(event):
        heard.append((event.source.getRoleName(), event.source.name))
        pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(activated, "window:activate")
    with open(log_file, "wb") as log:
        launcher = subprocess.Popen([launcher_exe], cwd=os.path.dirname(launcher_exe),
                                    stdout=log, stderr=subprocess.STDOUT)
    timeout = GLib.timeout_add_seconds(20, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    if heard:
        GLib.source_remove(timeout)
    pyatspi.Registry.deregisterEventListener(activated, "window:activate")
    return launcher, heard


def run_checks(heard):
    # The launcher window: announced with the movie's title, the title read once.
    check("the window is announced with the movie's title when it opens (%r)" % heard,
          heard[:1] == [("frame", title + " - Corvale DivX Launcher")])
    frame = wait_for(lambda: window("frame"))
    if not check("the launcher is on the bus as a frame", frame is not None):
        return
    check("the window's name carries the movie's title (%r)" % frame.name,
          frame.name == title + " - Corvale DivX Launcher")
    nodes = list(descendants(frame))
    names = [n.name for n in nodes]
    check("nothing inside the window passes for another window",
          not [n for n in nodes if n.getRoleName() in ("frame", "window", "dialog")])
    check("the title is one object", names.count(title) == 1)
    check('"片名：" is one object', names.count("片名：") == 1)
    title_label = named(frame, "label", title)
    check("the title is a label with its text readable",
          title_label is not None and title_label.queryText().getText(0, -1) == title)
    check('the title is labelled by "片名："', title_label is not None and labelled_by(title_label) == ["片名："])
    check("the cover is an image named after the movie", named(frame, "image", title + " 封套") is not None)
    check("no other picture is shown to the screen reader",
          [n.name for n in nodes if n.getRoleName() == "image"] == [title + " 封套"])
    buttons = {n.name: n for n in nodes if n.getRoleName() == "push button"}
    check("seven named push buttons (%s)" % sorted(buttons), sorted(buttons) == sorted(
        ["Cyberlink PowerDVD", "Global DivX Player", "Windows Media Player", "播放", "安裝系統套件",
         "INI 編輯器", "關閉"]))
    wmp = states(buttons["Windows Media Player"])
    check("the disabled player is neither enabled nor focusable (%s)" % sorted(wmp),
          "enabled" not in wmp and "sensitive" not in wmp and "focusable" not in wmp)
    gdivx = states(buttons["Global DivX Player"])
    check("an enabled player is enabled and focusable", {"enabled", "focusable"} <= gdivx)

    # The editor: every field named by its label, every browse button by what it picks.
    check("the editor button can be pressed", press(buttons["INI 編輯器"]))
    editor = wait_for(lambda: window("dialog", "INI 編輯器"))
    if not check("the editor opens as a dialog", editor is not None):
        return
    entries = {n.name: n for n in descendants(editor) if n.getRoleName() == "text"}
    check("six named edit boxes (%s)" % sorted(entries), sorted(entries) == sorted(
        ["影片位置：", "封套圖片：", "片名：", "Cyberlink Power DVD Player 程式位置：",
         "Global DivX Player 程式位置：", "Windows Media Player 程式位置："]))
    for label in ["影片位置：", "封套圖片：", "片名："]:
        check("the %s box is labelled by its label" % label,
              label in entries and labelled_by(entries[label]) == [label])
    browse = {n.name: n.description for n in descendants(editor)
              if n.getRoleName() == "push button" and n.name.startswith("瀏覽")}
    check("five browse buttons, each saying what it picks", browse == {
        "瀏覽影片…": "選擇要播放的影片檔",
        "瀏覽封套圖片…": "選擇封套的 JPEG 圖片",
        "瀏覽 Cyberlink Power DVD Player…": "選擇 Cyberlink Power DVD Player 的程式檔",
        "瀏覽 Global DivX Player…": "選擇 Global DivX Player 的程式檔",
        "瀏覽 Windows Media Player…": "選擇 Windows Media Player 的程式檔",
    })

    movie_button = named(editor, "push button", "瀏覽影片…")
    check("the movie's browse button can be pressed", movie_button is not None and press(movie_button))
    picker = wait_for(lambda: window("dialog", "選擇影片"))
    check("the file dialog says what it picks", picker is not None)
    if picker is not None:
        cancel = [n for n in descendants(picker) if n.getRoleName() == "push button" and n.name in ("Cancel", "取消")]
        check("the file dialog can be cancelled", len(cancel) == 1 and press(cancel[0]))
        check("the file dialog closes", wait_for(lambda: window("dialog", "選擇影片") is None))

    # A new title typed through the bus and saved: the launcher is announced with it.
    entries["片名："].queryEditableText().setTextContents(new_title)
    check("the title box takes the new title", wait_for(lambda: entries["片名："].queryText().getText(0, -1) == new_title))
    check("save can be pressed", press(named(editor, "push button", "儲存")))
    check("the editor closes after saving", wait_for(lambda: window("dialog", "INI 編輯器") is None))
    renamed = new_title + " - Corvale DivX Launcher"
    check("the window's name follows the new title",
          wait_for(lambda: window("frame") is not None and window("frame").name == renamed))
    check("the title label reads the new title",
          wait_for(lambda: named(window("frame"), "label", new_title) is not None))
    check("the cover is named after the new title",
          wait_for(lambda: named(window("frame"), "image", new_title + " 封套") is not None))

    # And the movie plays.
    check("a player can be pressed", press(buttons["Global DivX Player"]))
    check("the player starts", wait_for(lambda: os.path.exists(played)))


launcher, heard = start_and_hear_the_window()
try:
    run_checks(heard)
finally:
    launcher.terminate()
    launcher.wait(10)
print("%d passed, %d failed" % (passes, failures))
sys.exit(1 if failures else 0)
