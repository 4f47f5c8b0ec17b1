"""A board of many nodes under load, served by NODES:
- 64 callers connected at once, idle at the name prompt: resident memory per node,
  the CPU the board takes while they idle, the time from connect to the banner for a
  65th caller once one of them hangs up, and the busy notice a caller hears while
  all 64 are taken (connect to the notice);
- 16 callers typing at once at the name prompt: the time from a key to its echo."""

import os
import socket
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "nodes", "tests"))
from nodes_board import NodesBoard, raw_connect, read_until  # noqa: E402

IDLE_NODES = int(os.environ.get("IDLE_NODES", "64"))
BUSY_CALLERS = int(os.environ.get("BUSY_CALLERS", "16"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "10"))
KEYS = int(os.environ.get("KEYS", "200"))
PROMPT = b"First & Last names:"
BANNER = b"Version 7.0"
BUSY = b"The board is busy"


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0.0


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100.0 * (len(v) - 1))))]


def answered(port):
    """A caller at the name prompt (the telnet negotiation left unanswered: the board
    goes on without it)."""
    s = raw_connect(port, timeout=30)
    got = read_until(s, PROMPT, seconds=30)
    if PROMPT not in got:
        raise RuntimeError("no name prompt: %r" % got[-200:])
    return s


def all_answered(port, count):
    """`count` callers dialling at once, each at the name prompt."""
    socks, errors = [], []

    def one():
        try:
            socks.append(answered(port))
        except Exception as e:
            errors.append(repr(e))

    threads = [threading.Thread(target=one) for _ in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    if errors:
        raise RuntimeError("callers not answered: %s" % errors[:3])
    return socks


def idle_figures():
    with NodesBoard(nodes=IDLE_NODES, real_time=True) as b:
        socks = all_answered(b.port, IDLE_NODES)
        time.sleep(1)
        pids = list(b.node_pids().values())
        rss = [rss_kib(p) for p in pids]
        watched = pids + [b.process.pid]
        before = sum(cpu_seconds(p) for p in watched)
        time.sleep(IDLE_SECONDS)
        idle_cpu = sum(cpu_seconds(p) for p in watched) - before
        busy = []
        for _ in range(50):
            t = time.perf_counter()
            s = raw_connect(b.port)
            got = read_until(s, BUSY, seconds=5)
            busy.append(time.perf_counter() - t)
            s.close()
            if BUSY not in got:
                raise RuntimeError("no busy notice: %r" % got)
        socks.pop().close()
        hung_up = time.perf_counter()
        banner = None
        for _ in range(600):
            t = time.perf_counter()
            s = raw_connect(b.port)
            got = read_until(s, BANNER, seconds=10)
            if BANNER in got:
                banner = time.perf_counter() - t
                after_hang_up = time.perf_counter() - hung_up
                socks.append(s)
                break
            s.close()
            time.sleep(0.02)
        for s in socks:
            s.close()
        print("%d idle callers: resident memory per node %.1f MiB (mean; max %.1f MiB)" %
              (IDLE_NODES, statistics.mean(rss) / 1024, max(rss) / 1024))
        print("  CPU while they idle: %.2f%% of one core for the whole board (%.3f%% a node), over %.0f s" %
              (100 * idle_cpu / IDLE_SECONDS, 100 * idle_cpu / IDLE_SECONDS / IDLE_NODES, IDLE_SECONDS))
        print("  busy notice with every node taken: p50 %.2f ms, p99 %.2f ms, max %.2f ms (50 callers)" %
              (1000 * percentile(busy, 50), 1000 * percentile(busy, 99), 1000 * max(busy)))
        if banner is None:
            print("  the %dth caller was never answered" % (IDLE_NODES + 1))
        else:
            print("  caller %d after one hung up: connect to banner %.1f ms (%.2f s from the hang-up)" %
                  (IDLE_NODES + 1, 1000 * banner, after_hang_up))


def typist(port, samples, errors):
    """Types a letter and rubs it out again, KEYS times, timing each key to the first
    byte of its echo (the rest of an echo is read away before the next key)."""
    try:
        s = answered(port)
        for i in range(KEYS):
            key = b"A" if i % 2 == 0 else b"\x08"
            s.settimeout(10)
            t = time.perf_counter()
            s.sendall(key)
            got = s.recv(64)
            samples.append(time.perf_counter() - t)
            if not got:
                raise RuntimeError("the board hung up")
            s.settimeout(0.003)
            try:
                while s.recv(64):
                    pass
            except socket.timeout:
                pass
        s.close()
    except Exception as e:
        errors.append(repr(e))


def busy_figures():
    with NodesBoard(nodes=BUSY_CALLERS, real_time=True) as b:
        # For comparison: a caller to a board where every node waits.
        t = time.perf_counter()
        s = raw_connect(b.port)
        if BANNER in read_until(s, BANNER, seconds=20):
            print("a caller to an idle board: connect to banner %.1f ms" % (1000 * (time.perf_counter() - t)))
        s.close()
        b.wait_nodes_waiting()
        samples, errors = [], []
        threads = [threading.Thread(target=typist, args=(b.port, samples, errors)) for _ in range(BUSY_CALLERS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(300)
        if errors:
            print("  typists failed: %s" % errors[:3])
        print("%d callers typing at once: key to echo p50 %.2f ms, p99 %.2f ms (%d keys)" %
              (BUSY_CALLERS, 1000 * percentile(samples, 50), 1000 * percentile(samples, 99), len(samples)))


if __name__ == "__main__":
    idle_figures()
    busy_figures()
