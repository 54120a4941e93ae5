#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the tests of HTTPS capture.

Serves every GET and POST with a small page over TLS, with the certificate
and key it is given, and appends each request it receives to a log file as
the raw request line, the header lines and the body, between two marker
lines. Prints the port it listens on as its first line, then serves until
it is ended.
"""
import argparse
import http.server
import ssl
import sys
import threading

PAGE = b"<html>secure page</html>"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def answer(self):
            length = int(self.headers.get("Content-Length", "0") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            raw = (self.requestline + "\r\n" + str(self.headers)).encode("latin-1") + body
            with lock, open(args.log, "ab") as log:
                log.write(b"<<<request\n" + raw + b"\n>>>\n")
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(PAGE)))
            self.end_headers()
            self.wfile.write(PAGE)

        do_GET = answer
        do_POST = answer

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    sys.stdout.close()
    server.serve_forever()


if __name__ == "__main__":
    main()
