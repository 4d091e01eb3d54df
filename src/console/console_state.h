// What the sysop's console keeps across a run: the banner texts, the marks of the status
// lines, where the cursor stood before a chat or shell, and whether one is running.
#pragma once

#include <string>

#include "platform/terminal/video_memory.h"

namespace ringstay {

struct ConsoleState {
  std::string bannerLine1;  // the caller gets a copy of it at the end
  std::string bannerLine2;
  std::string markField = std::string(15, ' ');  // only ever added to
  Cursor savedCursor;
  // A chat or shell is running, or the twit has begun: other hot keys wait.
  bool inHotKey = false;
};

}  // namespace ringstay
