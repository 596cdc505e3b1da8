// Whole-file reads and writes for the file-named flat functions. Names come
// in as UTF-16 and go to the file system as UTF-8.
//
// A write never destroys the file it replaces: the bytes go to a new file in
// the same folder, are flushed to the disk, and only then is the new file
// renamed over the old one, which is atomic on one file system. A failure
// at any step (a full disk, a folder that cannot be written) removes the new
// file and leaves the old one exactly as it was. The new file takes the old
// one's permission bits (and owner, where the process may set it); a name
// that is a symbolic link has the file it points to replaced, not the link.
// Because the folder must be writable, a writable file inside a read-only
// folder cannot be saved over; other hard links to the old file keep the
// old content.
#pragma once

#include "core/result.h"
#include "gdiplus/gdiplus.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vellumark::gdiplus {

// The UTF-8 path for a NUL-terminated UTF-16 name; InvalidParameter for
// null or empty names and for names with an unpaired surrogate, which no
// file name can hold.
Result<std::string> utf8FileName(const WCHAR* name);

// FileNotFound when nothing is there, AccessDenied when it cannot be read
// as a file (a directory, no permission), OutOfMemory beyond the size cap.
Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path);

// Replaces the file's content, or creates the file, as described above.
// AccessDenied when the folder cannot take a new file or the name is not a
// regular file; Win32Error when writing, flushing or renaming fails.
Result<void> writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Whether writeWholeFile could write `path` now: the folder takes a new
// file (one is made and removed again) and the name is no directory or
// other non-regular file. Nothing at `path` changes. The same statuses as
// writeWholeFile.
Result<void> checkWritable(const std::string& path);

// The seam tests use to make the disk fail part-way: writeWholeFile sends
// its bytes through this function, POSIX write() unless replaced. Returns
// the function it replaces; nullptr restores write().
using FileWriteFunction = ssize_t (*)(int descriptor, const void* bytes, std::size_t count);
FileWriteFunction replaceFileWriteForTesting(FileWriteFunction write);

} // namespace vellumark::gdiplus
