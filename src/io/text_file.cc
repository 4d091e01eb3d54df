// ShowTextFile: the goodbye texts.
#include "io/text_file.h"

#include "app/hot_keys.h"
#include "app/run_end.h"
#include "io/caller_output.h"
#include "io/port.h"

namespace ringstay {

void ShowTextFile(Program& p, TextReader& file) {
  SendToCaller(p, kCrLf);
  std::string line;
  while (file.NextLine(line)) {
    PollHotKeys(p);  // an empty line sends only its line end; a stop still comes first
    SendToCaller(p, line + kCrLf);
  }
  p.port.WaitOutputSent();
  file.Close();
}

void ShowGoodbyeFile(Program& p, const std::string& name) {
  if (name.empty()) return;
  TextReader file = OpenOrAbort(p, name);
  ShowTextFile(p, file);
}

}  // namespace ringstay
