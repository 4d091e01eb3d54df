// Runs a tool command in-process over a temporary folder and keeps what it wrote.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <string>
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

// A TCP port on 127.0.0.1 that takes connections (the kernel completes them from the
// backlog), for the check's trial connection to an rfc2217:// DEVICE.
class LoopbackListener {
 public:
  LoopbackListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::string url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

}  // namespace ringstay
