#!/usr/bin/env python3
"""A loopback HTTPS server for the release check's tests.

Answers GET /cinema4d with the body given on the command line, over TLS with the given
certificate (certificate and key in one PEM file). With --stall it accepts requests and
never answers. One server can stand for many: GET /body/<hex>/cinema4d answers with the
body whose UTF-8 bytes the hex digits spell, and GET /stall/cinema4d never answers. With
--stall-log, each unanswered request adds a line to that file once its client has closed
the connection: the seconds the client waited. With --proxy it is a plain HTTP proxy
instead: every CONNECT is answered as a tunnel to the service, whose TLS (with the given
certificate) and answers it then serves itself, so a client that honours https_proxy reaches
it by the service's own address. Prints the port it listens on (127.0.0.1) as its first line,
then serves until it is killed.
"""
import argparse
import http.server
import ssl
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--body", default="")
    parser.add_argument("--stall", action="store_true")
    parser.add_argument("--stall-log", default="")
    parser.add_argument("--proxy", action="store_true")
    args = parser.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if args.stall or self.path == "/stall/cinema4d":
                self.hold()
                return
            parts = self.path.split("/")
            if self.path == "/cinema4d":
                body = args.body.encode("utf-8")
            elif len(parts) == 4 and parts[1] == "body" and parts[3] == "cinema4d":
                try:
                    body = bytes.fromhex(parts[2])
                except ValueError:
                    self.send_error(400)
                    return
            else:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def hold(self):
            # Holds the request unanswered until the client gives up and closes the
            # connection; the time it waited goes to the stall log, one line per request.
            start = time.monotonic()
            self.connection.settimeout(3600)
            try:
                while self.connection.recv(1):
                    pass
            except OSError:
                pass
            self.close_connection = True
            if args.stall_log:
                with open(args.stall_log, "a") as log:
                    log.write("%.3f\n" % (time.monotonic() - start))

        def log_message(self, *unused):
            pass

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert)

    class Proxy(http.server.BaseHTTPRequestHandler):
        def do_CONNECT(self):
            self.send_response(200, "Connection established")
            self.end_headers()
            self.wfile.flush()
            try:
                tunnel = context.wrap_socket(self.connection, server_side=True)
            except (OSError, ssl.SSLError):
                self.close_connection = True
                return
            try:
                Handler(tunnel, self.client_address, self.server)
            finally:
                tunnel.close()
            self.close_connection = True

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy if args.proxy else Handler)
    server.daemon_threads = True
    if not args.proxy:
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
