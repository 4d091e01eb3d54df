// ShowTextFile: the goodbye texts.
#include "io/text_file.h"

#include "io/caller_output.h"
#include "io/run_abort.h"
#include "platform/files/text_reader.h"
#include "support/text_codes.h"

namespace ringstay {

void ShowTextFile(Spine& io, TextReader& file) {
  SendToCaller(io, kCrLf);
  std::string line;
  while (file.NextLine(line)) {
    io.poll.Poll();  // an empty line sends only its line end; a stop still comes first
    SendToCaller(io, line + kCrLf);
  }
  io.port.WaitOutputSent();
  file.Close();
}

void ShowGoodbyeFile(Spine& io, const std::string& name) {
  if (name.empty()) return;
  TextReader file = OpenOrAbort(io, name);
  ShowTextFile(io, file);
}

}  // namespace ringstay
