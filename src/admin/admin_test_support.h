// Runs a tool command in-process over a temporary folder and keeps what it wrote.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "admin/admin_tool.h"
#include "fakes/fake_machine.h"

namespace ringstay {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Relative names are taken from the machine's folder; today is 5 March 2026.
inline ToolRun RunTool(const FakeMachine& machine, const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const AdminContext context{out, err, machine.dir, DateTime{2026, 3, 5, 14, 3, 22}, 0.3};
  ToolRun run;
  run.status = RunAdminTool(arguments, context);
  run.out = out.str();
  run.err = err.str();
  return run;
}

inline int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A usage error is the problem in one line and the hint to the command's help.
inline void ExpectUsageError(const ToolRun& run, const std::string& command) {
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  const std::string tool = command.empty() ? "ringstay-admin" : "ringstay-admin " + command;
  const size_t firstLineEnd = run.err.find('\n');
  ASSERT_NE(firstLineEnd, std::string::npos) << run.err;
  EXPECT_EQ(run.err.rfind(tool + ": ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.substr(firstLineEnd + 1), "Try '" + tool + " --help' for more information.\n");
}

// A TCP port on 127.0.0.1 for the check's trial of an rfc2217:// DEVICE. Each
// connection gets the answer of the kind of server it plays, then is closed.
class FakePortServer {
 public:
  enum class Kind {
    kPortServer,    // agrees to the COM-PORT option, as ser2net does
    kTelnetServer,  // a Telnet server that refuses it
    kHttpServer,    // any other TCP service
    kSilent,        // takes connections (the kernel completes them) and says nothing
  };

  explicit FakePortServer(Kind kind = Kind::kPortServer)
      : kind_(kind), fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
    if (kind_ != Kind::kSilent && port_ != 0) server_ = std::thread([this] { Serve(); });
  }
  ~FakePortServer() {
    // Wakes the accept, which then fails, and the thread ends.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (server_.joinable()) server_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  FakePortServer(const FakePortServer&) = delete;
  FakePortServer& operator=(const FakePortServer&) = delete;

  std::string url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve() {
    for (;;) {
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      // The answer follows the offer, as a server's would.
      char offer[3];
      [[maybe_unused]] const ssize_t got = ::recv(client, offer, sizeof offer, MSG_WAITALL);
      std::string answer;
      switch (kind_) {
        case Kind::kPortServer:
          answer = "\xFF\xFB\x03\xFF\xFD\x2C";  // WILL SUPPRESS-GO-AHEAD, DO COM-PORT-OPTION
          break;
        case Kind::kTelnetServer:
          answer = "\xFF\xFE\x2C";  // DONT COM-PORT-OPTION
          break;
        case Kind::kHttpServer:
          answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
          break;
        case Kind::kSilent:
          break;
      }
      [[maybe_unused]] const ssize_t sent =
          ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  Kind kind_;
  int fd_;
  int port_ = 0;
  std::thread server_;
};

}  // namespace ringstay
