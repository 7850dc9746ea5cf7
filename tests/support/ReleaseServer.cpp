/*
 * Runs release_server.py as a child process and builds the loopback addresses that reach it. Both
 * constructors assemble arguments and end in Start, which blocks until the child has printed its
 * port; each address is then made from that port. Waits of stalled requests come back through a
 * temporary log file, which the child is told of and StalledRequestWaits polls. The destructor
 * ends the child before it removes the log.
 */
#include "support/ReleaseServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

const std::string kSupport = std::string(TAMRIK_SOURCE_DIR) + "/tests/support/";

}  // namespace

ReleaseServer::ReleaseServer(const std::string& body, const std::string& certificate, bool stall) {
  std::vector<std::string> args = {"--cert", kSupport + "release_server/" + certificate + ".pem", "--body", body};
  const char* temp = std::getenv("TMPDIR");
  std::string logTemplate = std::string(temp && *temp ? temp : "/tmp") + "/release_server_stalls.XXXXXX";
  // mkstemp replaces the X's in place, so logTemplate holds the real file name afterwards. Only
  // the name is needed: the descriptor is closed and the empty file stays to reserve it.
  const int logFd = mkstemp(logTemplate.data());
  if (logFd >= 0) {
    close(logFd);
    stallLog_ = logTemplate;
    args.insert(args.end(), {"--stall-log", stallLog_});
  }
  if (stall) args.push_back("--stall");
  Start(std::move(args));
}

ReleaseServer::ReleaseServer(AsService, const std::string& body) {
  Start({"--proxy", "--cert", kSupport + "release_server/service.pem", "--body", body});
}

void ReleaseServer::Start(std::vector<std::string> args) {
  args.insert(args.begin(), {"python3", kSupport + "release_server.py"});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child, while the copy that adddup2 puts on
  // standard output stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read below: while it is open, a child that exits
  // without printing would never bring end of file, and the loop would hang.
  close(fds[1]);
  // The first line is the port.
  std::string line;
  char c = 0;
  while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  port_ = std::atoi(line.c_str());
}

ReleaseServer::~ReleaseServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    // Reaps the killed child, which would otherwise stay a zombie until the test program ends.
    waitpid(pid_, &status, 0);
  }
  if (!stallLog_.empty()) unlink(stallLog_.c_str());
}

ReleaseServer& ReleaseServer::Shared() {
  static ReleaseServer server("");
  return server;
}

std::string ReleaseServer::Address() const { return "https://127.0.0.1:" + std::to_string(port_) + "/cinema4d"; }

std::string ReleaseServer::Address(const std::string& body) const {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Two digits per byte, high half first: "ok" gives /body/6f6b/cinema4d. The unsigned type keeps
  // bytes above 127 from becoming negative indexes.
  for (const unsigned char c : body) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0xf];
  }
  return "https://127.0.0.1:" + std::to_string(port_) + "/body/" + hex + "/cinema4d";
}

std::string ReleaseServer::ProxyAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string ReleaseServer::StalledAddress() const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/stall/cinema4d";
}

std::vector<double> ReleaseServer::StalledRequestWaits(std::size_t count, int waitSeconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  std::vector<double> waits;
  while (true) {
    // Each pass reads the whole log again, so the values of the last pass are dropped first. At
    // the deadline the result may hold fewer than count values; with count 0 the first pass
    // returns at once.
    waits.clear();
    std::ifstream log(stallLog_);
    double seconds = 0;
    while (log >> seconds) waits.push_back(seconds);
    if (waits.size() >= count || std::chrono::steady_clock::now() >= deadline) return waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string TrustedCertificateFile() { return kSupport + "release_server/trusted.crt"; }

std::string ServiceCertificateFile() { return kSupport + "release_server/service.crt"; }

int RefusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port makes bind pick a free one, which getsockname then reads back. The socket
  // never listens and is closed before the return; a failed call gives 0.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

}  // namespace testsupport
