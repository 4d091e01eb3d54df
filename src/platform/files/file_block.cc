// The block buffer, and the file read in blocks.
#include "platform/files/file_block.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/files/dos_files.h"

namespace ringstay {

namespace {

size_t WholePages(size_t bytes) { return (bytes + kPageSize - 1) / kPageSize * kPageSize; }

}  // namespace

FileBlock::~FileBlock() { std::free(memory_); }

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
    std::free(memory_);
    // aligned_alloc does not clear the memory, unlike a resized string.
    memory_ = static_cast<char*>(std::aligned_alloc(kPageSize, neededLead + WholePages(size_)));
    if (memory_ == nullptr) throw std::bad_alloc();
    lead_ = neededLead;
  }
  return memory_ + lead_;
}

FileStatus BlockReader::Open(const DosFiles& files, const std::string& hostPath) {
  if (!file_.Open(files.system(), hostPath, O_RDONLY | O_CLOEXEC))
    return file_.Failure("open", errno);
  struct stat info {};
  if (file_.Stat(info) == 0 && S_ISDIR(info.st_mode)) {
    Close();
    return file_.Failure("open", EISDIR);
  }
  return {};
}

}  // namespace ringstay
