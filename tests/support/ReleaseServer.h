// The loopback HTTPS server of the release check's tests (tests/support/release_server.py)
// as a test fixture: started with a body and a certificate, killed when the object dies.
#pragma once
#include <string>
#include <sys/types.h>

namespace testsupport {

class ReleaseServer {
 public:
  // certificate: "trusted" or "untrusted" (tests/support/release_server/<name>.pem).
  ReleaseServer(const std::string& body, const std::string& certificate = "trusted", bool stall = false);
  ~ReleaseServer();
  ReleaseServer(const ReleaseServer&) = delete;
  ReleaseServer& operator=(const ReleaseServer&) = delete;

  // 0 when the server did not start.
  int Port() const { return port_; }
  // "https://127.0.0.1:<port>/cinema4d"
  std::string Address() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The certificate file that makes the trusted server's certificate valid (SSL_CERT_FILE).
std::string TrustedCertificateFile();
// A loopback port on which nothing listens.
int RefusedPort();

}  // namespace testsupport
