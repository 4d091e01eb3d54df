// Text files read line by line.
#include "platform/files/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/dos_files.h"

namespace ringstay {

FileStatus TextReader::Open(const DosFiles& files, const std::string& hostPath) {
  Close();
  buffer_.clear();
  position_ = 0;
  searched_ = 0;
  ended_ = false;
  status_ = {};
  if (!file_.Open(files.system(), hostPath, O_RDONLY | O_CLOEXEC)) {
    return status_ = file_.Failure("open", errno);
  }
  struct stat info {};
  if (file_.Stat(info) == 0 && S_ISDIR(info.st_mode)) {
    Close();
    return status_ = file_.Failure("open", EISDIR);
  }
  return status_;
}

bool TextReader::Fill() {
  if (ended_ || !file_.isOpen()) return false;
  buffer_.erase(0, position_);
  searched_ = searched_ > position_ ? searched_ - position_ : 0;
  position_ = 0;
  char block[kReadBlock];
  const ssize_t got = file_.Read(block, sizeof block);
  if (got < 0) {
    status_ = file_.Failure("read", errno);
    ended_ = true;
    return false;
  }
  if (got == 0) {
    ended_ = true;
    return false;
  }
  std::string_view data(block, static_cast<size_t>(got));
  const size_t ctrlZ = data.find('\x1a');
  if (ctrlZ != std::string_view::npos) {
    data = data.substr(0, ctrlZ);
    ended_ = true;
  }
  Append(data);
  return true;
}

void TextReader::Append(std::string_view data) {
  // Whoever fills has found no line end in what is held, except perhaps a CR as its last
  // byte: all that is held is the line still open, unless that CR has just ended it.
  const bool lineEnded = !buffer_.empty() && (buffer_.back() == '\r' || buffer_.back() == '\n');
  const size_t open = lineEnded ? 0 : buffer_.size();
  const size_t end = data.find_first_of("\r\n");
  const size_t continuing = end == std::string_view::npos ? data.size() : end;
  const size_t room = open < kLongestTextLine ? kLongestTextLine - open : 0;
  buffer_.append(data.substr(0, std::min(continuing, room)));
  // A line that starts in this block and ends in it is shorter than the block, so only
  // the line left open at its end can grow past the limit, at the next fill.
  if (end != std::string_view::npos) buffer_.append(data.substr(end));
}

bool TextReader::NextLine(std::string& line) {
  for (;;) {
    // Only what has not been looked at yet is searched: a long line costs one pass.
    const size_t end = buffer_.find_first_of("\r\n", std::max(position_, searched_));
    if (end != std::string::npos) {
      // A CR at the end of the block may be the first half of a CR LF. The fill moves
      // the held text to the front of the buffer even when the file has ended, so the
      // line end is looked for again.
      if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !ended_) {
        searched_ = end;
        if (!Fill()) ended_ = true;
        continue;
      }
      const size_t lineStart = position_;
      line.assign(buffer_, lineStart, end - lineStart);
      position_ = end + 1;
      if (buffer_[end] == '\r' && position_ < buffer_.size() && buffer_[position_] == '\n') {
        ++position_;
      }
      searched_ = position_;
      return true;
    }
    searched_ = buffer_.size();
    if (!ended_ && Fill()) continue;
    if (position_ < buffer_.size()) {
      line.assign(buffer_, position_, std::string::npos);
      position_ = buffer_.size();
      searched_ = position_;
      return true;
    }
    return false;
  }
}

bool TextReader::NextLines(std::string_view& lines) {
  for (;;) {
    const std::string_view held = std::string_view(buffer_).substr(position_);
    if (ended_) {
      if (held.empty()) return false;
      lines = held;
      position_ = buffer_.size();
      searched_ = position_;
      return true;
    }
    // A CR at the very end may be the first half of a CR LF still to be read. What was
    // searched before holds no line end, so only the rest is looked at.
    const size_t limit = !held.empty() && held.back() == '\r' ? buffer_.size() - 1 : buffer_.size();
    const size_t from = std::max(position_, searched_);
    const size_t found =
        limit > from ? std::string_view(buffer_).substr(from, limit - from).find_last_of("\r\n")
                     : std::string_view::npos;
    if (found != std::string_view::npos) {
      const size_t lastEnd = from + found;
      lines = std::string_view(buffer_).substr(position_, lastEnd + 1 - position_);
      position_ = lastEnd + 1;
      searched_ = position_;
      return true;
    }
    searched_ = std::max(from, limit);
    // At the end of the file (or a closed one) the rest is the last line.
    if (!Fill()) ended_ = true;
  }
}

}  // namespace ringstay
