"""Just enough of a VNC client to knock on a server: the RFB version
exchange, VNC password authentication and the server's first message,
straight over TCP or through a WebSocket the way noVNC connects. Every
read is bounded by the socket's timeout."""
import base64
import os
import socket
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import vnc_auth  # noqa: E402

TIMEOUT_SECONDS = 10
SECURITY_NONE = 1
SECURITY_VNC_AUTH = 2


class HandshakeError(Exception):
    pass


class TcpStream:
    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT_SECONDS)

    def read(self, count):
        data = b""
        while len(data) < count:
            chunk = self.socket.recv(count - len(data))
            if not chunk:
                raise HandshakeError(f"the connection closed after {len(data)} of {count} bytes")
            data += chunk
        return data

    def write(self, data):
        self.socket.sendall(data)

    def close(self):
        self.socket.close()


class WebSocketStream(TcpStream):
    """Binary WebSocket frames at PATH, read and written as one stream."""

    def __init__(self, port, path="/websockify"):
        super().__init__(port)
        self.buffer = b""
        key = base64.b64encode(os.urandom(16)).decode()
        self.socket.sendall(
            f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
            f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n"
            "Sec-WebSocket-Protocol: binary\r\n\r\n".encode()
        )
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.socket.recv(1)
            if not chunk:
                raise HandshakeError(f"no WebSocket upgrade: {head!r}")
            head += chunk
        if not head.startswith(b"HTTP/1.1 101"):
            raise HandshakeError(f"no WebSocket upgrade: {head.splitlines()[0]!r}")

    def _raw(self, count):
        return TcpStream.read(self, count)

    def read(self, count):
        while len(self.buffer) < count:
            first, second = self._raw(2)
            opcode = first & 0x0F
            length = second & 0x7F
            if length == 126:
                (length,) = struct.unpack(">H", self._raw(2))
            elif length == 127:
                (length,) = struct.unpack(">Q", self._raw(8))
            mask = self._raw(4) if second & 0x80 else None
            payload = self._raw(length)
            if mask:
                payload = bytes(byte ^ mask[index % 4] for index, byte in enumerate(payload))
            if opcode == 8:
                raise HandshakeError(f"the WebSocket closed after {len(self.buffer)} of {count} bytes")
            if opcode in (0, 2):
                self.buffer += payload
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def write(self, data):
        # A client masks every frame it sends.
        mask = os.urandom(4)
        length = len(data)
        header = bytes([0x82])
        if length < 126:
            header += bytes([0x80 | length])
        else:
            header += bytes([0x80 | 126]) + struct.pack(">H", length)
        masked = bytes(byte ^ mask[index % 4] for index, byte in enumerate(data))
        self.socket.sendall(header + mask + masked)


def _reason(stream):
    (length,) = struct.unpack(">I", stream.read(4))
    return stream.read(min(length, 4096)).decode("latin-1")


def handshake(stream, password):
    """Speaks RFB 3.8 with the server on STREAM up to its first message.
    Returns a dict: version, security_types, accepted, reason, and for an
    accepted password width, height and name."""
    result = {}
    version = stream.read(12)
    result["version"] = version.decode("latin-1")
    if not (version.startswith(b"RFB 003.00") and version.endswith(b"\n")):
        raise HandshakeError(f"not an RFB server: {version!r}")
    stream.write(b"RFB 003.008\n")
    (count,) = stream.read(1)
    if count == 0:
        raise HandshakeError(f"the server refused at once: {_reason(stream)}")
    result["security_types"] = list(stream.read(count))
    if SECURITY_VNC_AUTH not in result["security_types"]:
        raise HandshakeError(f"no VNC authentication among {result['security_types']}")
    stream.write(bytes([SECURITY_VNC_AUTH]))
    challenge = stream.read(16)
    stream.write(vnc_auth.challenge_response(password, challenge))
    (status,) = struct.unpack(">I", stream.read(4))
    result["accepted"] = status == 0
    if status != 0:
        result["reason"] = _reason(stream)
        return result
    stream.write(b"\x01")  # shared: other viewers stay connected
    width, height = struct.unpack(">HH", stream.read(4))
    stream.read(16)  # pixel format
    (name_length,) = struct.unpack(">I", stream.read(4))
    result.update(width=width, height=height, name=stream.read(min(name_length, 4096)).decode("latin-1"))
    return result
