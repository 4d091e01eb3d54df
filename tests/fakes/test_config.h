// The configuration that the whole-run tests start from, and configuration files made
// from a base with some of its lines changed.
#pragma once

#include <string>
#include <vector>

namespace ringstay {

// A board of one node with a Hayes modem, a directory, a bad-number list and a log, for
// a caller whose data phone (555-123-4567) is local: the call-back dials ATDT1234567.
extern const std::vector<std::string> kTestConfig;

// The lines of `base` with CR LF ends, each line whose keyword a change names left out
// and the changes added at the end; a change "-KEYWORD" only leaves the keyword out.
// Keywords are compared without regard to case.
std::string ConfigWith(const std::vector<std::string>& base,
                       const std::vector<std::string>& changes);
// kTestConfig with `changes`.
std::string TestConfig(const std::vector<std::string>& changes = {});

}  // namespace ringstay
