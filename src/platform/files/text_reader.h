// Text files read line by line, as DOS programs read them: any line end, a Ctrl-Z for
// the end of the file, and lines cut at a length no file can exceed the memory with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/dos_files.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/file_status.h"

namespace ringstay {

// The longest line a text file yields: the rest of a longer line is dropped up to its
// line end, as a DOS program's line buffer would have cut it, so a file without line
// ends can neither fill the memory nor hold up the reader.
inline constexpr size_t kLongestTextLine = 65536;

// A text file read line by line in large blocks. Lines end at CR LF, LF or CR; a
// Ctrl-Z ends the file; a last line without a line end still counts; a line is cut
// after kLongestTextLine bytes.
class TextReader {
 public:
  TextReader() = default;
  TextReader(TextReader&& other) noexcept = default;
  TextReader& operator=(TextReader&& other) noexcept = default;

  // Opens on the file system of `files`, the machine's.
  FileStatus Open(const DosFiles& files, const std::string& hostPath);
  // The next line without its line end; false at the end of the file or on a read
  // error (then status() tells which).
  bool NextLine(std::string& line);
  // For long files: the next stretch of whole lines just as the file holds them (each
  // cut as NextLine cuts it), line ends included, starting where the previous line or
  // stretch ended. Only the file's last line may lack its line end; a CR LF is never
  // split between two stretches.
  // `lines` stays valid until the next call or the close; false at the end.
  bool NextLines(std::string_view& lines);
  const FileStatus& status() const { return status_; }
  bool isOpen() const { return file_.isOpen(); }
  void Close() { file_.Close(); }

 private:
  static constexpr size_t kReadBlock = 65536;
  static_assert(kReadBlock <= kLongestTextLine, "a line inside one block needs no cut");
  bool Fill();
  void Append(std::string_view data);
  FileDescriptor file_;
  std::string buffer_;
  size_t position_ = 0;  // where the text not yet returned starts
  size_t searched_ = 0;  // from position_ up to here, no line end was found
  bool ended_ = false;
  FileStatus status_;
};

}  // namespace ringstay
