// ShowTextFile: the goodbye texts.
#include "io/text_file.h"

#include "io/caller_output.h"
#include "modem/fossil.h"

namespace ringstay {

void ShowTextFile(Program& p, TextReader& file) {
  SendToCaller(p, kCrLf);
  std::string line;
  while (file.NextLine(line)) SendToCaller(p, line + kCrLf);
  WaitOutputSent(p);
  file.Close();
}

}  // namespace ringstay
