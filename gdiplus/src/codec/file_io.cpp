#include "codec/file_io.h"

#include "core/limits.h"

#include <QString>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vellumark::gdiplus {

Result<std::string> utf8FileName(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) {
        return invalidArgument("no file name");
    }
    // A surrogate without its partner names no character: UTF-8 would put
    // a replacement character there and reach another file.
    for (const WCHAR* unit = name; *unit != 0; ++unit) {
        const auto code = static_cast<char16_t>(*unit);
        if (QChar::isHighSurrogate(code) && QChar::isLowSurrogate(static_cast<char16_t>(unit[1]))) {
            ++unit;
        } else if (QChar::isSurrogate(code)) {
            return invalidArgument("a file name with an unpaired surrogate");
        }
    }
    const QByteArray utf8 = QString::fromUtf16(reinterpret_cast<const char16_t*>(name)).toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

Result<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return Error{FileNotFound, "no such file"};
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Error{AccessDenied, "not a regular file"};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Error{AccessDenied, "cannot open the file"};
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return Error{AccessDenied, "cannot size the file"};
    }
    if (size > limits::kMaxStreamBytes) {
        return Error{OutOfMemory, "file too large"};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (file.gcount() != static_cast<std::streamsize>(bytes.size())) {
        return Error{AccessDenied, "short read"};
    }
    return bytes;
}

namespace {

std::atomic<FileWriteFunction> fileWrite{&::write};

// The name a save replaces: a symbolic link's target (so the link stays a
// link), otherwise the name itself.
std::string replacedFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        return path;
    }
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

// The new file a save writes beside the one it replaces. It is removed when
// it goes out of scope unless it was renamed into place first.
class TemporaryFile {
public:
    static Result<TemporaryFile> createBeside(const std::string& target) {
        const std::filesystem::path targetPath(target);
        // A short, hidden, unique name, so that a long target name still fits.
        const std::string stem = targetPath.filename().string().substr(0, 64);
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string name = "." + stem + "." + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter.fetch_add(1)) + ".tmp";
            const std::string path = (targetPath.parent_path() / name).string();
            // 0666 before the umask: the mode a plain new file would get.
            const int descriptor =
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (descriptor >= 0) {
                return TemporaryFile(path, descriptor);
            }
            if (errno != EEXIST) {
                break;
            }
        }
        return Error{AccessDenied, "cannot create a file in the folder"};
    }

    TemporaryFile(TemporaryFile&& other) noexcept
        : path_(std::exchange(other.path_, {})), descriptor_(std::exchange(other.descriptor_, -1)) {
    }
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }

    // Gives the new file the permission bits and the owner of the one it
    // replaces. Only root may give a file away; otherwise the saving user
    // owns the new file, which is no reason to fail the save.
    Result<void> takeModeOf(const struct stat& old) const {
        if (::fchmod(descriptor_, old.st_mode & 07777) != 0) {
            return Error{Win32Error, "cannot set the file's permissions"};
        }
        struct stat now {};
        if (::fstat(descriptor_, &now) == 0 &&
            (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
            ::fchown(descriptor_, old.st_uid, old.st_gid) == 0) {
            // Changing the owner may clear the set-id bits; set them again.
            if (::fchmod(descriptor_, old.st_mode & 07777) != 0) {
                return Error{Win32Error, "cannot set the file's permissions"};
            }
        }
        return success();
    }

    Result<void> writeAll(std::span<const std::uint8_t> bytes) const {
        const FileWriteFunction write = fileWrite.load();
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = write(descriptor_, bytes.data() + done, bytes.size() - done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return Error{Win32Error, "write failed"};
            }
            done += static_cast<std::size_t>(written);
        }
        return success();
    }

    // Flushes the content to the disk and closes the file: a rename must
    // never put a file in place whose bytes are still only in memory.
    Result<void> flushAndClose() {
        const bool flushed = ::fsync(descriptor_) == 0;
        const bool closed = ::close(std::exchange(descriptor_, -1)) == 0;
        if (!flushed || !closed) {
            return Error{Win32Error, "cannot flush the file"};
        }
        return success();
    }

    // Renames the file over the target; from here on it is the target.
    Result<void> replace(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) {
            return Error{Win32Error, "cannot replace the file"};
        }
        path_.clear();
        flushFolderOf(target);
        return success();
    }

private:
    TemporaryFile(std::string path, int descriptor)
        : path_(std::move(path)), descriptor_(descriptor) {}

    // Makes the rename itself durable. The picture is already in place and
    // complete, so a folder that cannot be flushed is not a failed save.
    static void flushFolderOf(const std::string& target) {
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        const char* const name = folder.empty() ? "." : folder.c_str();
        const int descriptor = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::fsync(descriptor);
            ::close(descriptor);
        }
    }

    std::string path_;
    int descriptor_ = -1;
};

} // namespace

Result<void> checkWritable(const std::string& path) {
    const std::string target = replacedFile(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return Error{AccessDenied, "not a regular file"};
    }
    Result<TemporaryFile> probe = TemporaryFile::createBeside(target);
    if (!probe) {
        return probe.error();
    }
    return success();
}

Result<void> writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string target = replacedFile(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        return Error{AccessDenied, "not a regular file"};
    }
    Result<TemporaryFile> file = TemporaryFile::createBeside(target);
    if (!file) {
        return file.error();
    }
    if (replacing) {
        if (Result<void> kept = file->takeModeOf(old); !kept) {
            return kept;
        }
    }
    if (Result<void> written = file->writeAll(bytes); !written) {
        return written;
    }
    if (Result<void> flushed = file->flushAndClose(); !flushed) {
        return flushed;
    }
    return file->replace(target);
}

FileWriteFunction replaceFileWriteForTesting(FileWriteFunction write) {
    return fileWrite.exchange(write != nullptr ? write : &::write);
}

} // namespace vellumark::gdiplus
