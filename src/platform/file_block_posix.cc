// POSIX implementation of the block buffer and of whole reads at an offset.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/file_block.h"

namespace ringstay {

namespace {

// Rounds up to a multiple of the page size, as aligned_alloc wants: 1 gives 4096, 4096 stays, 4097
// gives 8192.
size_t WholePages(size_t bytes) { return (bytes + kPageSize - 1) / kPageSize * kPageSize; }

FileStatus Failure(const std::string& path, const char* call, int error) {
  return FileStatus{path + ": " + call + ": " + std::strerror(error)};
}

}  // namespace

FileBlock::~FileBlock() { std::free(memory_); }

// The move constructor runs this too, with memory_ still null, so the free does nothing there. The
// source keeps its size and takes new memory if Area is called on it again.
FileBlock& FileBlock::operator=(FileBlock&& other) noexcept {
  if (this != &other) {
    std::free(memory_);
    size_ = other.size_;
    lead_ = std::exchange(other.lead_, 0);
    memory_ = std::exchange(other.memory_, nullptr);
  }
  return *this;
}

char* FileBlock::Area(size_t lead) {
  const size_t neededLead = WholePages(lead == 0 ? 1 : lead);
  if (memory_ == nullptr || neededLead > lead_) {
    // Growing the lead drops the old contents and invalidates pointers from earlier calls; a
    // smaller or equal lead keeps both.
    std::free(memory_);
    // aligned_alloc does not clear the memory, unlike a resized string.
    memory_ = static_cast<char*>(std::aligned_alloc(kPageSize, neededLead + WholePages(size_)));
    if (memory_ == nullptr) throw std::bad_alloc();
    lead_ = neededLead;
  }
  return memory_ + lead_;
}

FileStatus ReadFullyAt(int fd, const std::string& path, uint64_t offset, char* into, size_t count,
                       size_t& got) {
  got = 0;
  // A short read moves both file offset and destination on by got: after 1000 of 4096 bytes, the
  // next asks for 3096. On an error, got still counts what arrived before it.
  while (got < count) {
    const ssize_t read =
        ::pread(fd, into + got, count - got, static_cast<off_t>(offset + got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return Failure(path, "read", errno);
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return {};
}

FileStatus BlockReader::Open(const std::string& hostPath) {
  Close();
  path_ = hostPath;
  fd_ = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return Failure(hostPath, "open", errno);
  struct stat info {};
  // A read-only open of a folder succeeds on POSIX, so the type is checked here.
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    Close();
    return Failure(hostPath, "open", EISDIR);
  }
  return {};
}

void BlockReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a repeated Close, as from Open or the destructor, do nothing.
  fd_ = -1;
}

}  // namespace ringstay
