// The loopback HTTPS server of the release check's tests (tests/support/release_server.py)
// as a test fixture: started with a body and a certificate, killed when the object dies. As a
// proxy it stands for the plug-in's own release service behind a loopback HTTP proxy.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include <sys/types.h>

namespace testsupport {

class ReleaseServer {
 public:
  // certificate: "trusted" or "untrusted" (tests/support/release_server/<name>.pem).
  ReleaseServer(const std::string& body, const std::string& certificate = "trusted", bool stall = false);
  // The release service at its own address, answering body, reached through the proxy that
  // ProxyAddress names (https_proxy) with ServiceCertificateFile trusted (SSL_CERT_FILE).
  struct AsService {};
  ReleaseServer(AsService, const std::string& body);
  ~ReleaseServer();
  ReleaseServer(const ReleaseServer&) = delete;
  ReleaseServer& operator=(const ReleaseServer&) = delete;

  // The trusted server the tests of a program share: started on first use, killed when the
  // program ends (a server per case costs a start of python each).
  static ReleaseServer& Shared();

  // 0 when the server did not start.
  int Port() const { return port_; }
  // "https://127.0.0.1:<port>/cinema4d": answered with the server's own body.
  std::string Address() const;
  // An address answered with the body given here, whatever the server's own.
  std::string Address(const std::string& body) const;
  // "http://127.0.0.1:<port>": the proxy of a server made AsService.
  std::string ProxyAddress() const;
  // An address whose requests are accepted and never answered.
  std::string StalledAddress() const;
  // For each request to the stalled address whose client has given up, oldest first: the
  // seconds from the request's arrival to the client's closing the connection, as the
  // server measured them (the client's start does not count). Waits up to waitSeconds for
  // at least count of them.
  std::vector<double> StalledRequestWaits(std::size_t count = 0, int waitSeconds = 60) const;

 private:
  void Start(std::vector<std::string> args);

  pid_t pid_ = -1;
  int port_ = 0;
  std::string stallLog_;
};

// The certificate file that makes the trusted server's certificate valid (SSL_CERT_FILE).
std::string TrustedCertificateFile();
// The certificate file that makes the release service's own certificate valid (SSL_CERT_FILE).
std::string ServiceCertificateFile();
// A loopback port on which nothing listens.
int RefusedPort();

}  // namespace testsupport
