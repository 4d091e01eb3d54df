// What the fuzz targets share: a reader over the fuzzer's bytes, checks that stop the
// fuzzer with a message, the text-file line rule written out plainly, and a schedule of
// what arrives on the line and at the keyboard at each wait of the fake machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fake_machine.h"

namespace ringstay::fuzz {

// A failed check is a finding: the message, then abort() so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char* file, int line, const char* condition);
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::ringstay::fuzz::Fail(__FILE__, __LINE__, #condition))

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Take() { return empty() ? 0 : data_[at_++]; }
  // Up to `count` bytes, fewer when the input runs out.
  std::string Take(size_t count);
  std::string Rest() { return Take(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The lines of a text file as the program must see them: a Ctrl-Z ends the file, a line
// ends at CR LF, LF or CR, and a last line without its line end still counts.
std::vector<std::string> DosLines(const std::string& bytes);

// Thrown at a wait once the schedule is spent and the program has waited `idleWaits`
// more times: the program would wait forever (a local caller never times out).
struct InputSpent {};

// What arrives at the waits of a run, one burst per wait. Encoded as a stream of tags;
// the low three bits of a tag say what it is, its high five bits n:
//   0-2  n+1 bytes from the line follow (the caller or the modem)
//   3    n+1 local keystrokes follow, two bytes each (character code, scan code)
//   4    the carrier drops            5  the carrier comes back
//   6    the BBS asks the door to end (a SIGHUP)
//   7    the burst ends, and n further waits bring nothing
class Schedule {
 public:
  Schedule(FakeMachine& m, const std::string& stream, uint64_t idleWaits);
  // Installs the schedule as the machine's wait hook.
  void Attach();
  bool spent() const { return next_ >= bursts_.size(); }

 private:
  struct Burst {
    std::string line;
    std::vector<uint16_t> keys;
    int carrier = -1;  // -1 unchanged, 0 dropped, 1 back
    bool stop = false;
  };
  void AtWait();
  FakeMachine& m_;
  std::vector<Burst> bursts_;
  size_t next_ = 0;
  uint64_t idleWaits_;
  uint64_t idle_ = 0;
};

// Every byte shown locally goes through the headless console's text as it would reach
// standard output; the check is that nothing there can steer a terminal.
void WatchHeadlessOutput(FakeMachine& m);

}  // namespace ringstay::fuzz
