// Runs a tool command in-process over a temporary folder and keeps what it wrote.
#pragma once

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

}  // namespace ringstay
