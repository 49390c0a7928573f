"""What a process holds, sampled by x11_client_resources: its X resources
by type, open file descriptors, threads and memory.

    first = sample(tool, pid=clicker.pid)
    ...   # thousands of clicks
    last = sample(tool, pid=clicker.pid)
    assert not differences(first, last)

A sample is a dict of ints: "x.WINDOW", "x.PIXMAP", "x.GC", ... and
"x.total", "x.pixmap_bytes" from the X server; "fds", "threads",
"vm_rss_kb", "vm_hwm_kb", "rss_anon_kb", "private_kb", "private_dirty_kb", "anonymous_kb" from
/proc; plus "pid" and "clients" (its X connections).
"""

import subprocess

# Facts of the sample that tell which process it was, not what it holds.
IDENTITY = ("pid", "clients")


class SampleError(Exception):
    pass


def sample(tool, pid=None, window=None):
    """Samples the process pid, or the one that created X window `window`; SampleError if it has no X client."""
    args = ["--pid", str(pid)] if pid is not None else ["--window", str(window)]
    done = subprocess.run([tool, *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    facts = dict(line.split("=", 1) for line in done.stdout.decode(errors="replace").splitlines() if "=" in line)
    if done.returncode != 0 or facts.get("end") != "1":
        raise SampleError(facts.get("error") or done.stderr.decode(errors="replace").strip()
                          or f"x11_client_resources exited with {done.returncode}")
    return {k: int(v) for k, v in facts.items() if k != "end" and not k.startswith("client.")}


def differences(first, last, keys=None):
    """{key: (first, last)} for each key (default: every one but the identity) whose value changed.

    A resource type that one sample has and the other lacks counts as 0 there.
    """
    keys = keys or sorted((set(first) | set(last)) - set(IDENTITY))
    return {k: (first.get(k, 0), last.get(k, 0)) for k in keys if first.get(k, 0) != last.get(k, 0)}
