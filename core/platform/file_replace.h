#pragma once
// Writing a whole file so that a failure never costs the file that was there: the bytes go to a
// new file beside the target, which is flushed to the disk and then renamed over the target. A
// full disk, a quota or a lost device leaves the old file as it was and no partial file behind.
//
//     if (Status s = replaceFileContents("/home/ann/out.csv", text); !s)
//         report(s.error());   // "Cannot write /home/ann/out.csv: No space left on device."
//
// A target that is a symbolic link is followed: the file it names is replaced, as an editor's
// save does. An existing target keeps its permission bits; a new one gets 0666 less the umask.
#include "core/platform/result.h"

#include <functional>
#include <string>
#include <string_view>

Status replaceFileContents(const std::string& path, std::string_view bytes);

// Takes a file's bytes piece by piece; false once they can no longer be written (stop then).
using ByteSink = std::function<bool(std::string_view piece)>;
// The same with the bytes made while they are written, so a large file is never held whole:
// write hands every piece to the sink in order. When a piece cannot be written the result says
// why in the system's words; when write itself fails, its message is the result. Either way the
// file that was there stays as it was and nothing is left beside it.
Status replaceFileStreamed(const std::string& path,
                           const std::function<Status(const ByteSink& sink)>& write);

// Writes all of bytes to fd, going on after interrupted and short writes; false with errno set
// when it could not.
[[nodiscard]] bool writeAll(int fd, std::string_view bytes);
// The folder that holds path: "." for a bare name, "/" for a file in the root.
std::string folderOf(const std::string& path);
