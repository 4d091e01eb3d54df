// POSIX implementation of the kept folder listings.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include "platform/files/folder_names.h"

namespace ringstay {

namespace {

// Lower case as DOS compares names: the letters A to Z only.
std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& ch : folded) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return folded;
}

bool ChangeTime(const std::string& folder, int64_t& seconds, int64_t& nanoseconds) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  seconds = info.st_mtim.tv_sec;
  nanoseconds = info.st_mtim.tv_nsec;
  return true;
}

bool Present(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// File times are as fine as this at worst, on every file system a door's folder sits on.
constexpr int64_t kCoarsestFileTime = 2;

}  // namespace

void FolderNames::List(const std::string& folder, Listing& listing) {
  listing = {};
  listing.listed = true;
  ++listings_;
  // Taken before the entries are read: a change while they are read shows as a change.
  if (!ChangeTime(folder, listing.changedSeconds, listing.changedNanoseconds)) return;
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  listing.timeTells = now.tv_sec - listing.changedSeconds > kCoarsestFileTime;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    auto& [match, count] = listing.names[Folded(entry->d_name)];
    match = entry->d_name;
    ++count;
  }
  ::closedir(dir);
}

bool FolderNames::Changed(const std::string& folder, const Listing& listing) {
  if (!listing.timeTells) return true;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  if (!ChangeTime(folder, seconds, nanoseconds)) return true;
  return seconds != listing.changedSeconds || nanoseconds != listing.changedNanoseconds;
}

std::string FolderNames::Match(const std::string& folder, const std::string& name) {
  Listing& listing = folders_[folder];
  if (!listing.listed) List(folder, listing);
  const std::string key = Folded(name);
  for (int pass = 0; pass < 2; ++pass) {
    const auto found = listing.names.find(key);
    // An entry removed since the listing does not count.
    if (found != listing.names.end() && found->second.second == 1 &&
        Present(folder + "/" + found->second.first)) {
      return found->second.first;
    }
    if (pass == 1 || !Changed(folder, listing)) break;
    List(folder, listing);
  }
  return {};
}

}  // namespace ringstay
