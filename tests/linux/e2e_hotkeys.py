"""F5 and F6 from anywhere: grabbed on the root window, bare and with the
locks, while the click target has the keyboard focus and the pointer. A key
held by another client first, and a second copy of the clicker, take
neither key from the first."""

import time

import harness as h
import resource_sample
from clicker_from_outside import Clicker

LOCK_VARIANTS = "bare,capslock,numlock,capslock+numlock"


def bare_f5_f6(keys):
    return [k for k in keys if k in ("F5", "F6")]


def start_with_f5(report, name, clicker, target):
    """F5 with the target in front: True once the status is on and presses arrive."""
    base = target.settled()["down"]
    h.key("F5")
    on = clicker.wait_status(h.STATUS_ON)
    got = on and target.wait_presses(base + 3)
    report.check(name, bool(got), f"status {clicker.status()!r}, presses {base} -> {target.counts()['down']}")
    return bool(got)


def stop_with_f6(report, name, clicker, target):
    h.key("F6")
    off = clicker.wait_status(h.STATUS_OFF)
    ok, after, detail = target.quiet_for(1.0)
    report.check(name, off and ok, f"status {clicker.status()!r}, {detail}")


def check_keys_from_anywhere(report, clicker, target):
    mark = target.key_mark()
    start_with_f5(report, "hotkeys: F5 with another program in front starts the clicking", clicker, target)
    stop_with_f6(report, "hotkeys: F6 with another program in front stops it", clicker, target)
    keys = target.keys_since(mark)
    report.check("hotkeys: the program in front never gets the bare F5 or F6", not bare_f5_f6(keys), f"it got {keys}")

    mark = target.key_mark()
    h.key("ctrl+F5", "shift+F5")
    keys = h.without_modifier_keys(target.keys_since(mark))
    ok, _, detail = target.quiet_for(1.0)
    report.check("hotkeys: Ctrl+F5 and Shift+F5 reach the program in front and leave the clicker off",
                 keys == ["ctrl+F5", "shift+F5"] and ok and clicker.status() == h.STATUS_OFF,
                 f"it got {keys}; status {clicker.status()!r}, {detail}")

    mark = target.key_mark()
    h.key("F5", "F6", delay_ms=0)
    keys = target.keys_since(mark)
    time.sleep(0.3)
    ok, _, detail = target.quiet_for(1.0)
    report.check("hotkeys: F5 and F6 in quick succession end off, both taken by the clicker",
                 ok and clicker.status() == h.STATUS_OFF and not bare_f5_f6(keys),
                 f"status {clicker.status()!r}, {detail}; the program in front got {keys}")


def check_grabs(report, desk):
    """Another client that asks for bare F5 or F6 is refused, whatever lock it adds."""
    for key in ("F5", "F6"):
        probe = desk.session.spawn([desk.args.hotkey_holder, "--once", key], name=f"probe-{key}")
        code = probe.wait(timeout=10)
        line = (h.output_lines(probe) or [None])[0]
        report.check(f"hotkeys: the clicker holds bare {key} with CapsLock, NumLock and both",
                     code == 1 and line == f"refused {key} got= refused={LOCK_VARIANTS}", f"exit {code}: {line}")


def check_locks(report, clicker, target):
    for lock in ("Caps_Lock", "Num_Lock"):
        h.key(lock)
        try:
            mark = target.key_mark()
            start_with_f5(report, f"hotkeys: with {lock} on, F5 starts", clicker, target)
            stop_with_f6(report, f"hotkeys: with {lock} on, F6 stops", clicker, target)
            keys = target.keys_since(mark)
            report.check(f"hotkeys: with {lock} on, the program in front gets neither", not bare_f5_f6(keys),
                         f"it got {keys}")
        finally:
            h.key(lock)


def held_f5_session(report, desk):
    """Another client took bare F5 first: F5 is its, the Start button and F6 still work."""
    target = desk.target
    holder = desk.session.spawn([desk.args.hotkey_holder, "F5"], name="holder")
    first = h.wait_for(lambda: h.output_lines(holder)[:1], timeout=10) or [None]
    if first[0] != f"held F5 got={LOCK_VARIANTS} refused=":
        raise h.StepError(f"the holder could not take bare F5 first: {first[0]}")
    clicker = Clicker(desk.session, desk.args.clicker, name="clicker-after-holder")
    clicker.type_delay("100")
    target.put_in_front()
    h.key("F5")
    pressed = h.wait_for(lambda: "pressed F5 state=0x0" in h.output_lines(holder), timeout=5)
    time.sleep(0.3)
    ok, _, detail = target.quiet_for(1.0)
    report.check("held F5: F5 goes to the client that held it first and leaves the clicker off",
                 pressed and ok and clicker.status() == h.STATUS_OFF,
                 f"holder {h.output_lines(holder)[1:]}, status {clicker.status()!r}, {detail}")
    grabs = resource_sample.sample(desk.args.client_resources, pid=clicker.proc.pid).get("x.PASSIVE_GRAB", 0)
    report.check("held F5: the clicker holds F6 alone (four grabs, one per lock)", grabs == 4, f"{grabs} grabs")

    base = target.settled()["down"]
    clicker.press_button("start_button")
    on = clicker.wait_status(h.STATUS_ON)
    target.put_in_front()
    report.check("held F5: the 开始 button still starts the clicking", on and target.wait_presses(base + 3),
                 f"status {clicker.status()!r}, presses {base} -> {target.counts()['down']}")
    stop_with_f6(report, "held F5: F6 still stops it", clicker, target)
    report.check("held F5: the clicker closes with 0", clicker.close() == 0, f"exit {clicker.proc.returncode}")
    desk.session.end(holder)


def second_copy_session(report, desk):
    """A second copy gets neither key; they go on acting on the first."""
    target = desk.target
    first = Clicker(desk.session, desk.args.clicker, name="clicker-first")
    first.type_delay("100")
    second = Clicker(desk.session, desk.args.clicker, name="clicker-second")
    # On top of the first, at the same place: its delay, should a key reach it.
    second.type_delay("100")
    grabs = resource_sample.sample(desk.args.client_resources, pid=second.proc.pid).get("x.PASSIVE_GRAB", 0)
    report.check("second copy: it holds no key", grabs == 0, f"{grabs} grabs")
    target.put_in_front()
    if not start_with_f5(report, "second copy: F5 starts the first copy", first, target):
        raise h.StepError("F5 did not start the first copy: nothing for F6 to stop")
    report.check("second copy: ... and leaves the second off", second.status() == h.STATUS_OFF,
                 f"second's status {second.status()!r}")
    stop_with_f6(report, "second copy: F6 stops the first copy", first, target)
    report.check("second copy: both close with 0", second.close() == 0 and first.close() == 0,
                 f"exit codes {second.proc.returncode}, {first.proc.returncode}")


def run(desk, report):
    clicker = Clicker(desk.session, desk.args.clicker, name="clicker-hotkeys")
    clicker.type_delay("100")
    desk.target.put_in_front()
    check_keys_from_anywhere(report, clicker, desk.target)
    check_grabs(report, desk)
    check_locks(report, clicker, desk.target)
    report.check("hotkeys: the clicker closes with 0", clicker.close() == 0, f"exit {clicker.proc.returncode}")
    held_f5_session(report, desk)
    second_copy_session(report, desk)
