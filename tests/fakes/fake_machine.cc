// The fake machine's temporary folder and its waits.
#include "fakes/fake_machine.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ringstay {

namespace {
// Gives each test machine its own temporary folder and a waiter that drives the simulation. A wait
// moves the clock by one tick, then lets the test's hook run, then hands over the replies and
// keystrokes that are due. Pause does the same, so delay loops make progress too.
std::string MakeTemporaryFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/ringstay-test-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so the returned string is the name of the
  // folder created.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}
}  // namespace

void FakeWaiter::AwaitInput() {
  ++waits;
  machine_.clock.Advance(1);
  // The hook runs before delivery, so whatever it adds to pending or pendingKeys arrives in this
  // same wait.
  if (onWait) onWait();
  machine_.fossil.Deliver();
  while (!machine_.fossil.pendingKeys.empty()) {
    machine_.keys.keys.push_back(machine_.fossil.pendingKeys.front());
    machine_.fossil.pendingKeys.pop_front();
  }
}

void FakeWaiter::Pause() { AwaitInput(); }

void FakeWaiter::PauseFor(double seconds) {
  pausesFor.push_back(seconds);
  AwaitInput();
}

FakeMachine::FakeMachine() : dir(MakeTemporaryFolder()), files(dir, disk) {
  clock.Set(2026, 3, 5, 14, 3, 22);
}

FakeMachine::~FakeMachine() {
  std::error_code ignored;
  // The error_code form reports a failed removal instead of throwing out of the destructor.
  std::filesystem::remove_all(dir, ignored);
}

void FakeMachine::WriteFile(const std::string& name, const std::string& content) const {
  std::ofstream out(Path(name), std::ios::binary);
  out << content;
}

std::string FakeMachine::ReadFile(const std::string& name) const {
  // A file that cannot be opened reads as an empty string; HasFile tells a missing file from an
  // empty one.
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool FakeMachine::HasFile(const std::string& name) const {
  return std::filesystem::exists(Path(name));
}

}  // namespace ringstay
