// The entries of folders, listed once and kept, for finding a name written in another
// case. A folder of a busy BBS can hold a hundred thousand files, and a run looks names
// up in it again and again (the log at every entry, the lists, the caller record).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace ringstay {

class FolderNames {
 public:
  // The single entry of `folder` whose name equals `name` without regard to case, or ""
  // when there is none or more than one. The folder is listed on its first look-up; the
  // listing is taken again only when a look-up finds no single entry and the folder may
  // have changed since (a file created meanwhile, by this program or another).
  std::string Match(const std::string& folder, const std::string& name);
  // How many times a folder was listed.
  int listings() const { return listings_; }

 private:
  struct Listing {
    bool listed = false;
    int64_t changedSeconds = 0;  // the folder's modification time when it was listed
    int64_t changedNanoseconds = 0;
    // False when the folder had changed so shortly before the listing that a change
    // after it could leave the same time behind (file times are coarse; on FAT, two
    // seconds).
    bool timeTells = false;
    // Each name in lower case, with the entry that has it and how many entries do.
    std::unordered_map<std::string, std::pair<std::string, int>> names;
  };
  void List(const std::string& folder, Listing& listing);
  static bool Changed(const std::string& folder, const Listing& listing);

  std::unordered_map<std::string, Listing> folders_;
  int listings_ = 0;
};

}  // namespace ringstay
