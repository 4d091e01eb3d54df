// A whole run written down as text: every driver request with its tick and answer, what
// went out on the line, what the operator saw, the log and the files the run changed.
// Golden runs compare this text with a file made from an earlier build, so that any
// change of what the program does shows as a diff.
#pragma once

#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fakes/driver_request.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_fossil.h"
#include "platform/process/stop_flag.h"

namespace ringstay {

// Notes each request of the scripted driver with the tick it was answered at, and raises
// the BBS's stop once the caller has been sent a given text.
class RequestRecorder : public RequestListener {
 public:
  RequestRecorder(FakeFossil& fossil, FakeClock& clock, StopFlag& stop)
      : fossil_(fossil), clock_(clock), stop_(stop) {
    fossil_.listeners.push_back(this);
  }
  RequestRecorder(const RequestRecorder&) = delete;
  RequestRecorder& operator=(const RequestRecorder&) = delete;

  void After(const DriverRequest& request) override;

  struct Entry {
    uint32_t tick;
    DriverRequest request;
  };
  std::vector<Entry> entries;
  std::string stopWhenSent;  // empty: no stop
  int stopSignal = SIGTERM;  // the BBS's; SIGINT is the sysop's Ctrl-C

 private:
  FakeFossil& fossil_;
  FakeClock& clock_;
  StopFlag& stop_;
  bool stopped_ = false;
};

// Bytes as text: printable ASCII as it is, CR LF as "\r\n" ending the line, every other
// byte as \xNN.
std::string Escaped(const std::string& bytes);

// The requests under a heading, each by name with what its answer means, and the words
// of both beside them; runs of text as one line, runs of a repeated block of up to eight
// lines folded into one block and a count, and the tick of the first and last of each.
std::string RequestListing(const std::vector<RequestRecorder::Entry>& entries);

// A file as the run left it, against the bytes it started with: a listing of the bytes
// that differ for a binary file, the whole text for a text file.
std::string FileListing(const std::string& name, bool existedBefore, const std::string& before,
                        bool existsAfter, const std::string& after);

}  // namespace ringstay
