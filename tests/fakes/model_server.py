"""A scripted model service on loopback: OpenAI's chat, Ollama's, and Moonshot's file extraction."""

import contextlib
import email.policy
import json
import ssl
import threading
import time
from dataclasses import dataclass
from email.message import Message
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

GARBAGE = b"\xff<html>"  # Status 200, and a body that is no JSON.
DROP = object()  # The connection is closed without a reply.
STALL = object()  # No reply until the server stops.
TRICKLE = object()  # A reply whose body comes a byte a second: see TRICKLE_BYTES.
REDIRECT = object()  # Status 307, to the same path again.

# The certificate, and its key, of this server's TLS, for 127.0.0.1 and localhost. A client that
# is to trust it takes it as its one certificate authority (SSL_CERT_FILE for httpx).
LOOPBACK_CERTIFICATE = Path(__file__).parents[1] / "fixtures" / "loopback.pem"

# A trickle sends this many spaces (JSON allows them in front of a value) before the reply proper,
# one a second by the clock, and it stops after this many real seconds (by `time.perf_counter`,
# which the fast clock leaves alone) or when the server stops.
TRICKLE_BYTES = 24 * 3600
TRICKLE_REAL_SECONDS = 60


def classification(category, subcategory="general", confidence=0.9):
    """The text of a well-formed classification."""
    record = {"category": category, "subcategory": subcategory, "confidence": confidence}
    return json.dumps(record, ensure_ascii=False)


@dataclass
class Tunnel:
    """The answer of a proxy to CONNECT: a head that takes `seconds`, a byte a second by the
    clock, after which the connection carries TLS to this server itself, whatever it was asked to
    connect to."""

    seconds: int = 0


@dataclass
class Upload:
    name: str
    data: bytes
    purpose: str


@dataclass
class Request:
    method: str
    path: str
    headers: Message
    body: bytes
    port: int = 0  # The client's, by which the requests of one connection are known.

    @property
    def upload(self):
        """The file that an upload request carries."""
        head = f"Content-Type: {self.headers['Content-Type']}\r\n\r\n".encode()
        form = email.message_from_bytes(head + self.body, policy=email.policy.HTTP)
        fields = {part["Content-Disposition"].params["name"]: part for part in form.iter_parts()}
        file = fields["file"]
        data = file.get_payload(decode=True)
        return Upload(file.get_filename(), data, fields["purpose"].get_payload())

    @property
    def json(self):
        return json.loads(self.body)

    @property
    def messages(self):
        """The contents of a chat request's messages."""
        return [message["content"] for message in self.json["messages"]]

    @property
    def transcript(self):
        """The chat request's messages, one `<role>content</role>` line each."""
        return "".join(
            f"<{message['role']}>{message['content']}</{message['role']}>\n"
            for message in self.json["messages"]
        )

    @property
    def prompt(self):
        """All the text of a chat or an Ollama request."""
        return self.json.get("prompt") or "\n".join(map(str, self.messages))


class ModelServer(ThreadingHTTPServer):
    """Use it as a context manager; give it answers with `script`; read `requests` afterwards.

    Uploads and deletions take no answer from the script: they succeed, unless `upload_failure` or
    `delete_failure` is set to one. Reading an uploaded file takes an answer as its extracted text.
    """

    request_queue_size = 128

    def __init__(self):
        super().__init__(("127.0.0.1", 0), _Handler)
        self.url = f"http://127.0.0.1:{self.server_port}"
        self.api_base = f"{self.url}/v1"
        self.requests = []
        self.uploads = []  # Every Upload that was accepted.
        self.stored = {}  # Those that have not been deleted, by their id.
        self.upload_failure = self.delete_failure = None
        self.keep_alive = False  # Whether a connection stays open for further requests.
        self._answers = [classification("文档")]
        self._lock = threading.Lock()
        self._running = threading.Lock()  # Not an Event, which the fast clock would hurry.

    def script(self, *answers):
        """Sets the answers, one for each request in turn; the last one repeats.

        An answer is the model's text, an HTTP status, a whole body as bytes or as a dict, GARBAGE,
        DROP, STALL, TRICKLE, REDIRECT, a Tunnel, or a function from the Request to one of these.
        """
        with self._lock:
            self._answers = list(answers)

    def answer(self, request):
        with self._lock:
            self.requests.append(request)
            answer = self._next_answer(request)
        answer = answer(request) if callable(answer) else answer
        if answer is STALL:
            with self._running:
                return DROP
        return answer

    @property
    def is_running(self):
        return self._running.locked()

    def _next_answer(self, request):
        if request.path.endswith("/files"):
            return self.upload_failure or self._store(request.upload)
        if "/files/" in request.path:
            file_id = request.path.split("/files/")[1].removesuffix("/content")
            if file_id not in self.stored:
                return 404
            if request.method == "DELETE":
                return self.delete_failure or self._delete(file_id)
        return self._answers.pop(0) if len(self._answers) > 1 else self._answers[0]

    def _store(self, upload):
        self.uploads.append(upload)
        file_id = f"file-{len(self.uploads)}"
        self.stored[file_id] = upload
        return {"id": file_id, "object": "file"}

    def _delete(self, file_id):
        del self.stored[file_id]
        return {"id": file_id, "object": "file", "deleted": True}

    def __enter__(self):
        self._running.acquire()
        threading.Thread(target=self.serve_forever, args=[0.01], daemon=True).start()
        return self

    def __exit__(self, *error):
        self._running.release()
        self.shutdown()
        self.server_close()


class _Handler(BaseHTTPRequestHandler):
    disable_nagle_algorithm = True

    def setup(self):
        super().setup()
        if self.server.keep_alive:
            self.protocol_version = "HTTP/1.1"

    def _serve(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        request = Request(self.command, self.path, self.headers, body, self.client_address[1])
        answer = self.server.answer(request)
        if isinstance(answer, bytes):
            self._send(200, answer)
        elif isinstance(answer, dict):
            self._send_json(200, answer)
        elif isinstance(answer, int):
            self._send_json(answer, {"error": {"message": HTTPStatus(answer).phrase}})
        elif answer is TRICKLE:
            self._trickle(json.dumps(_reply_to(request, "trickled")).encode())
        elif answer is REDIRECT:
            self.send_response(307)
            self.send_header("Location", self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif isinstance(answer, Tunnel):
            self._tunnel(answer.seconds)
        elif answer is DROP:
            self.close_connection = True
        else:
            self._send_json(200, _reply_to(request, answer))

    do_GET = do_POST = do_DELETE = do_CONNECT = _serve

    def _send_json(self, status, value):
        self._send(status, json.dumps(value).encode() + b"\n")

    def _send(self, status, body):
        self._send_head(status, len(body))
        self.wfile.write(body)

    def _send_head(self, status, length):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(length))
        self.send_header("Retry-After-Ms", "1")
        self.end_headers()

    def _trickle(self, reply):
        self.close_connection = True
        self._send_head(200, TRICKLE_BYTES + len(reply))
        started = time.perf_counter()
        for _ in range(TRICKLE_BYTES):
            if not self.server.is_running or time.perf_counter() - started > TRICKLE_REAL_SECONDS:
                return
            self.wfile.write(b" ")
            time.sleep(1)
        self.wfile.write(reply)

    def _tunnel(self, seconds):
        self.wfile.write(b"HTTP/1.1 200 Connection established\r\nX-Wait: ")
        for _ in range(seconds):
            if not self.server.is_running:
                return
            self.wfile.write(b".")
            time.sleep(1)
        self.wfile.write(b"\r\n\r\n")
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(LOOPBACK_CERTIFICATE)
        self.connection = context.wrap_socket(self.connection, server_side=True)
        self.rfile = self.connection.makefile("rb")
        self.wfile = self.connection.makefile("wb", buffering=0)  # TLS writes all it is given.
        self.close_connection = False  # The next request comes through the tunnel.

    def finish(self):
        super().finish()
        if self.connection is not self.request:  # A tunnel's TLS, which the server never sees.
            self.connection.close()

    def handle(self):
        # Clients hang up when their time is over, in a handshake too.
        with contextlib.suppress(ConnectionError, ssl.SSLError):
            super().handle()

    def log_message(self, *args):
        pass


def _reply_to(request, text):
    if request.path.endswith("/api/generate"):
        return {"response": text, "done": True}
    if request.path.endswith("/content"):
        return {"content": text, "type": "file"}
    message = {"role": "assistant", "content": text}
    return {
        "id": "scripted",
        "object": "chat.completion",
        "created": 0,
        "model": "scripted",
        "choices": [{"index": 0, "message": message, "finish_reason": "stop"}],
    }
