// DOS-style files on Linux: names resolved without regard to case, text read with any
// line end up to a Ctrl-Z, and writes that are whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/folder_names.h"
#include "platform/stop_flag.h"

namespace ringstay {

struct FileStatus {
  std::string error;  // empty on success, else "<name>: <what failed>: <reason>"
  bool ok() const { return error.empty(); }
};

class DosFiles {
 public:
  // Relative names are taken from `base` ("" is the current directory).
  explicit DosFiles(std::string base = {}) : base_(std::move(base)) {}

  // The host path for a DOS name: the name as written when it exists, otherwise the
  // single entry of each folder that matches it without regard to case; a name that
  // matches nothing (a file about to be created) stays as written. Folders are listed
  // once and the listing kept (see FolderNames).
  std::string HostPath(const std::string& name) const;
  // The DOS existence test: the name opens for reading (a folder does not count).
  bool Exists(const std::string& name) const;

 private:
  std::string base_;
  mutable FolderNames names_;
};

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
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  TextReader(TextReader&& other) noexcept;
  TextReader& operator=(TextReader&& other) noexcept;
  ~TextReader() { Close(); }

  FileStatus Open(const std::string& hostPath);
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
  bool isOpen() const { return fd_ >= 0; }
  void Close();

 private:
  static constexpr size_t kReadBlock = 65536;
  static_assert(kReadBlock <= kLongestTextLine, "a line inside one block needs no cut");
  bool Fill();
  void Append(std::string_view data);
  int fd_ = -1;
  std::string path_;
  std::string buffer_;
  size_t position_ = 0;  // where the text not yet returned starts
  size_t searched_ = 0;  // from position_ up to here, no line end was found
  bool ended_ = false;
  FileStatus status_;
};

// Reads up to `count` bytes from the start of a file.
FileStatus ReadFilePrefix(const std::string& hostPath, size_t count, std::string& bytes);
// Reads the whole file (a folder is an error, not an empty file).
FileStatus ReadWholeFile(const std::string& hostPath, std::string& bytes);
// Replaces the first bytes of a file with `bytes`, keeping everything after them, the
// way WriteFileAtomically replaces a file.
FileStatus ReplaceFilePrefix(const std::string& hostPath, const std::string& bytes);
// Writes `bytes` to a temporary file beside the file and renames it over it, so the file
// is either wholly the new content or untouched. A symbolic link is written through (the
// file it names is replaced, the link stays), and the file keeps its owner, group and
// mode. A file that cannot be replaced that way (one of several hard links, or one this
// user may not replace: not its owner, no right on its folder) is written in place and
// synced, and put back as it was when that write fails. A new file gets 0666 less the
// umask. With `mayReplace` false an existing file is never replaced. Temporary files
// that a killed save left beside the file are removed.
FileStatus WriteFileAtomically(const std::string& hostPath, const std::string& bytes,
                               bool mayReplace);
// Appends `text` with one append-mode write, creating the file (0666 less the umask)
// when missing, so lines of several processes sharing the file never interleave. A
// write cut short (a full disk) is taken back off the end, so no partial line stays
// behind. When this call
// creates the file, `firstLines` go before `text`, and the file appears with both at
// once: of several processes creating it at the same moment only one writes them, and
// no other line can come before them.
FileStatus AppendToFile(const std::string& hostPath, const std::string& text,
                        const std::string& firstLines = {});

// What a write to a RandomFile replaced, so that it can be taken back: the file's
// length before it, where it went and the bytes it covered.
struct WriteUndo {
  uint64_t sizeBefore = 0;
  uint64_t offset = 0;
  std::string replaced;
  // Set when a failed write could not be taken back: the file may hold all of the new
  // bytes, part of them or none.
  bool unknown = false;
};

struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
};

// A file of fixed-length records opened for random access (the verified-number
// directory). Locks are fcntl record locks over the whole file.
class RandomFile {
 public:
  RandomFile() = default;
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;
  RandomFile(RandomFile&& other) noexcept;
  RandomFile& operator=(RandomFile&& other) noexcept;
  ~RandomFile() { Close(); }

  // Opens for reading and writing, creating an empty file (0666 less the umask) when
  // missing.
  FileStatus Open(const std::string& hostPath);
  bool isOpen() const { return fd_ >= 0; }
  FileStatus Size(uint64_t& size) const;
  // Reads up to `count` bytes at `offset` (fewer at the end of the file).
  FileStatus ReadAt(uint64_t offset, size_t count, std::string& bytes) const;
  // Writes `bytes` at `offset` and syncs the file. A write or a sync that fails is
  // taken back at once (TakeBack), since bytes that may not be durable must not be
  // counted on; `undo` receives what taking the write back needs, also later.
  FileStatus WriteAt(uint64_t offset, const std::string& bytes, WriteUndo& undo);
  FileStatus WriteAt(uint64_t offset, const std::string& bytes);
  // Puts the file back as it was before the write `undo` describes (its old length and
  // the bytes it replaced) and syncs it.
  FileStatus TakeBack(const WriteUndo& undo);
  // Reads `count` bytes at `offset` into `into`, fewer only at the end of the file.
  FileStatus ReadInto(uint64_t offset, char* into, size_t count, size_t& got) const;
  // Which file is open (device and inode) and its length now.
  FileStatus Stamp(FileStamp& stamp) const;
  // One try for the lock, without waiting: `held` tells whether another holder kept it
  // (then the error reads as a lock that could not be had).
  FileStatus TryLock(bool exclusive, bool& held);
  // Waits at most `seconds` of real time for the lock, and gives up at once when
  // `giveUp` is raised; an error tells when it could not be had. For the operator's
  // tools; the program waits on its own clock.
  FileStatus Lock(bool exclusive, double seconds, const StopFlag* giveUp = nullptr);
  // True while the open file is the one `hostPath` names: a file renamed over the name
  // (a tool's rewrite) or a name removed makes this false.
  bool IsFileAt(const std::string& hostPath) const;
  void Unlock();
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace ringstay
