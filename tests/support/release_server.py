#!/usr/bin/env python3
"""A loopback HTTPS server for the release check's tests.

Answers GET /cinema4d with the body given on the command line, over TLS with the given
certificate (certificate and key in one PEM file). With --stall it accepts requests and
never answers. Prints the port it listens on (127.0.0.1) as its first line, then serves
until it is killed.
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
    args = parser.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if args.stall:
                time.sleep(3600)
                return
            if self.path != "/cinema4d":
                self.send_error(404)
                return
            body = args.body.encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
