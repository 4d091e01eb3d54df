// Picks the terminal renderer and keyboard, or the headless mirror.
#include "platform/operator_console_posix.h"

#include <unistd.h>

namespace ringstay {

OperatorConsole::OperatorConsole(Screen& screen, PosixWaiter& waiter)
    : terminal_(NcursesTerminal::Open(screen.video, STDOUT_FILENO, STDIN_FILENO)) {
  if (terminal_ == nullptr) {
    AttachHeadlessMirror(screen, STDOUT_FILENO);
    return;
  }
  terminalKeys_ = std::make_unique<TerminalKeyboard>(*terminal_, waiter);
  waiter.AddHousekeeping([terminal = terminal_.get()] { terminal->Refresh(); });
}

KeyboardDevice& OperatorConsole::keys() {
  if (terminalKeys_ != nullptr) return *terminalKeys_;
  return noKeys_;
}

void OperatorConsole::SetLineDevice(std::function<std::string()> lineDevice) {
  if (terminalKeys_ != nullptr) terminalKeys_->lineDevice = std::move(lineDevice);
}

}  // namespace ringstay
