// Wires the operator's tools to the process: arguments, standard streams, today's date.
#include <iostream>

#include "admin/admin_tool.h"
#include "platform/time/clock_posix.h"

int main(int argc, char** argv) {
  using namespace ringstay;
  RealClock clock;
  const AdminContext context{std::cout, std::cerr, {}, clock.Now()};
  return RunAdminTool(std::vector<std::string>(argv + 1, argv + argc), context);
}
