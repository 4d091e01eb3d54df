// Signal handlers that only set a flag.
#include <signal.h>

#include "platform/process/stop_flag.h"

namespace ringstay {

namespace {
StopFlag* g_flag = nullptr;
void OnStopSignal(int signal) {
  if (g_flag == nullptr) return;
  g_flag->signal = signal;
  g_flag->raised = 1;
}
}  // namespace

void InstallStopSignals(StopFlag& flag) {
  g_flag = &flag;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns and sees the flag
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace ringstay
