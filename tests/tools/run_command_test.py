#!/usr/bin/python3
"""The run command on a machine without a display, as a user starts it in
a terminal: tools/browse.sh (what tools/run.sh runs once it has built) on
a pseudo-terminal, with no DISPLAY, on a Wine bench and an Xvfb of its own.

    run_command_test.py BUILD_DIR interrupt|terminate|hang-up

Every ending must close the browser as its close box does: Ctrl+C typed on
the terminal, SIGTERM to the script, the terminal going away. Then: exit
status 0, the trace complete, and nothing of the run left, neither process
nor folder. The interrupt's run also checks what it serves while it runs:
noVNC's page, a VNC server that asks for the run's password and refuses a
wrong one, both on 127.0.0.1 only, and an X display closed to anyone
without its key.

Every process the run starts inherits a mark in its environment, so those
left behind are found whatever their parent. Every wait has a deadline.
"""
import errno
import os
import re
import secrets
import select
import shutil
import signal
import socket
import stat
import subprocess
import sys
import termios
import time
import urllib.request

import rfb_client

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
START_SECONDS = 240  # the first run creates the bench's Wine prefix
ENGINE_SECONDS = 60
END_SECONDS = 60
SCREEN = (1600, 1000)
DISPOSE_LINE = re.compile(rb"clsWKE\.Dispose\(\) {13}\d+\r\n\Z")

failures = []


def fail(what):
    failures.append(what)
    print(f"FAIL: {what}", file=sys.stderr)


def note(what):
    print(what, flush=True)


def processes_marked(mark):
    """pid -> command line of every process whose environment holds MARK."""
    token = f"PELITRAVION_RUN_MARK={mark}".encode()
    found = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as file:
                if token not in file.read().split(b"\0"):
                    continue
            with open(f"/proc/{name}/cmdline", "rb") as file:
                found[int(name)] = file.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue
    return found


def listening_addresses(port):
    """The local addresses (hex, as /proc/net shows them) listening on PORT."""
    addresses = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as file:
                rows = file.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            address, local_port = fields[1].split(":")
            if int(local_port, 16) == port and fields[3] == "0A":
                addresses.append(address)
    return addresses


def accepts(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        return True
    except OSError:
        return False


def all_command_lines():
    lines = []
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/cmdline", "rb") as file:
                    lines.append(file.read())
            except OSError:
                pass
    return lines


def x_client_connects(display, key):
    environment = dict(os.environ, DISPLAY=display, XAUTHORITY=key)
    return subprocess.run(["xdpyinfo"], env=environment, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=20).returncode == 0


def wine_server_folder(run):
    """Debian's wineserver keeps its socket folder in the temporary folder
    and names it in the prefix, for every later server of the prefix."""
    try:
        return open(os.path.join(run.bench, "prefix", "wineserver")).read().strip()
    except OSError:
        return None


def take_signals_as_a_terminal_does():
    """A command typed in a terminal starts with the default action for its
    signals, whatever this test inherited (a signal ignored on entry stays
    ignored in a shell, and cannot be trapped there)."""
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(number, signal.SIG_DFL)


class Run:
    """tools/browse.sh on a pseudo-terminal of its own: it leads the
    terminal's session, so Ctrl+C typed there reaches its process group and
    the terminal's end reaches it as a user's would."""

    def __init__(self, build, folder):
        self.build = build
        self.mark = secrets.token_hex(8)
        self.bench = os.path.join(build, "tests", "tools", "bench")
        self.tmp = os.path.join(folder, "tmp")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(self.tmp)
        self.trace_path = os.path.join(folder, "trace.txt")
        environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "XAUTHORITY")}
        environment.update(PELITRAVION_BENCH=self.bench, PELITRAVION_BENCH_DPIS="96", TMPDIR=self.tmp,
                           PELITRAVION_RUN_MARK=self.mark)
        self.master, terminal = os.openpty()
        attributes = termios.tcgetattr(terminal)
        attributes[3] |= termios.ISIG
        attributes[6][termios.VINTR] = b"\x03"
        termios.tcsetattr(terminal, termios.TCSANOW, attributes)
        with open(self.trace_path, "wb") as trace:
            self.process = subprocess.Popen(
                ["setsid", "--ctty", "bash", os.path.join(TOP, "tools", "browse.sh"), build],
                stdin=terminal, stdout=trace, stderr=terminal, env=environment,
                preexec_fn=take_signals_as_a_terminal_does)
        os.close(terminal)
        self.said = b""
        self.status = None

    def pump(self, seconds):
        """Reads what the script said to the terminal for up to SECONDS."""
        if self.master is None:
            time.sleep(seconds)
            return
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                self.said += os.read(self.master, 4096)
            except OSError as error:
                if error.errno != errno.EIO:
                    raise
                time.sleep(seconds)

    def wait_for_line(self, pattern, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            match = re.search(pattern, self.said.decode("utf-8", "replace"), re.MULTILINE)
            if match:
                return match
            if self.process.poll() is not None:
                break
            self.pump(0.1)
        return None

    def wait_until(self, condition, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return True
            self.pump(0.1)
        return condition()

    def wait_for_exit(self, seconds):
        deadline = time.monotonic() + seconds
        while self.process.poll() is None and time.monotonic() < deadline:
            self.pump(0.1)
        if self.process.poll() is None:
            fail(f"the run command still runs {seconds} s after it was asked to end")
            self.kill()
        self.status = self.process.wait()

    def hang_up(self):
        os.close(self.master)
        self.master = None

    def kill(self):
        for pid in processes_marked(self.mark):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def trace(self):
        with open(self.trace_path, "rb") as file:
            return file.read()


def check_remote_view(run, address, vnc_port):
    match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/vnc\.html\?\S*#password=([A-Za-z0-9]{8})", address)
    if not match:
        fail(f"not the noVNC page with the run's password: {address}")
        return
    web_port, password = int(match.group(1)), match.group(2)

    page = urllib.request.urlopen(address.split("#")[0], timeout=10)
    body = page.read()
    if page.status != 200 or b"<title>noVNC</title>" not in body:
        fail(f"no noVNC page at {address}: status {page.status}")

    for port in (web_port, vnc_port):
        addresses = listening_addresses(port)
        if not addresses or any(address != "0100007F" for address in addresses):
            fail(f"port {port} does not listen on 127.0.0.1 alone: {addresses}")

    wrong = "x" + password[1:] if password[0] != "x" else "y" + password[1:]
    refused = rfb_client.handshake(rfb_client.TcpStream(vnc_port), wrong)
    note(f"VNC with a wrong password: {refused}")
    if not refused["version"].startswith("RFB 003.00"):
        fail(f"no RFB version from the VNC port: {refused['version']!r}")
    if refused["security_types"] != [rfb_client.SECURITY_VNC_AUTH]:
        fail(f"the VNC server offers {refused['security_types']}, not password authentication alone")
    if refused["accepted"]:
        fail("the VNC server let a wrong password in")

    # The way the page connects: through the web port's WebSocket.
    accepted = rfb_client.handshake(rfb_client.WebSocketStream(web_port), password)
    note(f"VNC through noVNC's WebSocket with the run's password: {accepted}")
    if not accepted["accepted"] or (accepted.get("width"), accepted.get("height")) != SCREEN:
        fail(f"the run's password does not show the {SCREEN[0]}x{SCREEN[1]} display: {accepted}")

    secret = password.encode()
    if any(secret in line for line in all_command_lines()):
        fail("the password is on a command line")
    if secret in run.trace():
        fail("the password is in the trace")
    folders = [name for name in os.listdir(run.tmp) if name.startswith("pelitravion-run.")]
    if len(folders) != 1:
        fail(f"not one run folder in {run.tmp}: {folders}")
    else:
        folder = os.path.join(run.tmp, folders[0])
        password_file = os.path.join(folder, "vnc-password")
        if stat.S_IMODE(os.stat(folder).st_mode) != 0o700:
            fail(f"{folder} is open to others")
        if not os.path.exists(password_file) or stat.S_IMODE(os.stat(password_file).st_mode) != 0o600:
            fail(f"{password_file} is missing or readable by others")

    display_file = os.path.join(run.bench, "display")
    key = os.path.join(run.bench, "xauthority")
    display = open(display_file).read().strip()
    if stat.S_IMODE(os.stat(key).st_mode) != 0o600:
        fail(f"{key} is readable by others")
    if x_client_connects(display, "/dev/null"):
        fail(f"an X client without the key connects to {display}")
    if not x_client_connects(display, key):
        fail(f"an X client with the key cannot connect to {display}")
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Pelitravion$"],
                             env=dict(os.environ, DISPLAY=display, XAUTHORITY=key),
                             capture_output=True, text=True, timeout=20).stdout.split()
    if not windows:
        fail(f"no visible Pelitravion window on {display}")


def main(arguments):
    if len(arguments) != 2 or arguments[1] not in ("interrupt", "terminate", "hang-up"):
        print("usage: run_command_test.py BUILD_DIR interrupt|terminate|hang-up", file=sys.stderr)
        return 2
    build, ending = os.path.abspath(arguments[0]), arguments[1]
    folder = os.path.join(build, "tests", "tools", f"run-{ending}")
    run = Run(build, folder)
    try:
        address = run.wait_for_line(r"^Open in a web browser on this machine: (\S+)\r?$", START_SECONDS)
        vnc = run.wait_for_line(r"a VNC viewer finds the display at 127\.0\.0\.1:(\d+)", 5)
        if not address or not vnc:
            fail(f"the run command did not say where to look: {run.said!r}")
            run.kill()
            return 1
        note(run.said.decode("utf-8", "replace").strip())

        def started():
            seen = processes_marked(run.mark).values()
            return all(any(part in line for line in seen)
                       for part in ("Xvfb", "x11vnc", "websockify", "Pelitravion.exe", "chromium"))

        if not run.wait_until(started, ENGINE_SECONDS):
            fail(f"not all of the run's processes were seen: {sorted(processes_marked(run.mark).values())}")
        seen = processes_marked(run.mark)
        # Nothing of the run's lies loose in the temporary folder, where
        # whatever a process killed outright leaves would stay.
        loose = [name for name in os.listdir(run.tmp)
                 if not name.startswith("pelitravion-run.") and name != wine_server_folder(run)]
        if loose:
            fail(f"files of the run outside its folders in {run.tmp}: {loose}")
        display = open(os.path.join(run.bench, "display")).read().strip()
        engine_folders = set(re.findall(r"--user-data-dir=(/tmp/pelitravion-devtools-w[0-9]+-[0-9]+)/profile",
                                        " ".join(seen.values())))
        if not engine_folders:
            fail("no run folder of the engine's Chromium was seen")
        web_port = int(re.search(r":(\d+)/", address.group(1)).group(1))
        vnc_port = int(vnc.group(1))
        if ending == "interrupt":
            check_remote_view(run, address.group(1), vnc_port)

        note(f"ending the run: {ending}")
        if ending == "interrupt":
            os.write(run.master, b"\x03")
        elif ending == "terminate":
            os.kill(run.process.pid, signal.SIGTERM)
        else:
            run.hang_up()
        run.wait_for_exit(END_SECONDS)

        note(f"exit status {run.status}")
        if run.status != 0:
            fail(f"exit status {run.status}, not 0")
        trace = run.trace()
        if not DISPOSE_LINE.search(trace):
            fail(f"the trace does not end with the tabs disposed of: {trace[-80:]!r}")
        left = processes_marked(run.mark)
        if left:
            fail(f"processes left behind: {left}")
        left_files = [name for name in os.listdir(run.tmp) if name != wine_server_folder(run)]
        if left_files:
            fail(f"left in {run.tmp}: {left_files}")
        for engine_folder in engine_folders:
            if os.path.exists(engine_folder):
                fail(f"the engine's folder {engine_folder} is left behind")
        for port in (web_port, vnc_port):
            if accepts(port):
                fail(f"port {port} still answers")
        if os.path.exists(f"/tmp/.X11-unix/X{display.lstrip(':')}"):
            fail(f"the display {display} is still there")
    finally:
        if run.process.poll() is None:
            run.kill()
            run.process.wait()
        if run.master is not None:
            os.close(run.master)

    if failures:
        print(f"{len(failures)} failure(s); the run's files are in {folder}", file=sys.stderr)
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
