#pragma once
// "zov fetch ftp://USER:PASS@HOST:PORT/NAME DIR": one download with the real engine on the
// real event loop, with a progress line; a second run after an interruption resumes.

#include <iosfwd>
#include <string>
#include <vector>

namespace zov::platform {
class FileSystem;
}

namespace zov {

// Exit statuses besides 0 (downloaded) and 2 (usage): 10 + the engine's error code, 20 for
// a time-out, and for a transfer stopped by the disk 30 (no space left) or 31 (the disk
// refused the movie).
inline constexpr int kFetchErrorBase = 10;
inline constexpr int kFetchTimedOut = 20;
inline constexpr int kFetchNoSpace = 30;
inline constexpr int kFetchDiskRefused = 31;

int runFetchCommand(const std::vector<std::string>& args, platform::FileSystem& fs,
                    std::ostream& out, std::ostream& err);

}  // namespace zov
