// Picks the terminal renderer and keyboard, the headless mirror, or silence.
#include "platform/terminal/operator_console_posix.h"

#include <unistd.h>

namespace ringstay {

OperatorConsole::OperatorConsole(Screen& screen, PosixWaiter& waiter)
    : screen_(screen), waiter_(waiter) {
  waiter_.AddHousekeeping([this](WaitKind) {
    Settle();
    if (terminal_ != nullptr) terminal_->Refresh();
    if (mirror_ != nullptr) mirror_->Flush();
  });
}

OperatorConsole::~OperatorConsole() {
  Settle();  // what was shown before the first wait still reaches the operator
  mirror_.reset();
  terminalKeys_.reset();
  terminal_.reset();
}

NcursesTerminal* OperatorConsole::terminal() {
  Settle();
  return terminal_.get();
}

void OperatorConsole::SetLineDevice(std::function<std::string()> lineDevice) {
  lineDevice_ = std::move(lineDevice);
  if (terminalKeys_ != nullptr) terminalKeys_->lineDevice = lineDevice_;
}

bool OperatorConsole::Keys::Poll(uint16_t& key) {
  console_.Settle();
  return console_.terminalKeys_ != nullptr && console_.terminalKeys_->Poll(key);
}

void OperatorConsole::Settle() {
  if (settled_) return;
  settled_ = true;
  if (silent_ && silent_()) return;
  if (!::isatty(STDOUT_FILENO)) {
    // Attached late: what was shown before the first wait comes first.
    ReplayShown(screen_, STDOUT_FILENO);
    mirror_ = std::make_unique<HeadlessMirror>(screen_, STDOUT_FILENO);
    return;
  }
  // A BBS that runs the door with the modem as its terminal: the screen would go to the
  // caller, so it goes nowhere.
  if (lineDevice_ && SameCharacterDevice(lineDevice_(), STDOUT_FILENO)) return;
  std::string refusal;
  terminal_ = NcursesTerminal::Open(screen_.video, STDOUT_FILENO, STDIN_FILENO, &refusal);
  if (terminal_ == nullptr) {
    if (!refusal.empty()) WriteHeadlessLine(STDOUT_FILENO, refusal);
    ReplayShown(screen_, STDOUT_FILENO);
    mirror_ = std::make_unique<HeadlessMirror>(screen_, STDOUT_FILENO);
    return;
  }
  terminalKeys_ = std::make_unique<TerminalKeyboard>(*terminal_, waiter_);
  terminalKeys_->lineDevice = lineDevice_;
}

}  // namespace ringstay
