// Saving to a file replaces the old file only once the new one is complete:
// a disk that fills up part-way, or a folder that takes no new file, leaves
// the old file as it was and no partial file beside it.
#include "codec/file_io.h"
#include "image_fixtures.h"
#include "support/started_library.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vellumark::gdiplus::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// While alive, file writes succeed for `budget` bytes in all and then fail
// as a full disk does.
class FailingDisk {
public:
    // The budget is stored before the hook is installed, and the previous hook is saved for the
    // destructor to put back.
    explicit FailingDisk(std::size_t budget) {
        remaining_ = budget;
        previous_ = replaceFileWriteForTesting(&writeWithinBudget);
    }
    ~FailingDisk() { replaceFileWriteForTesting(previous_); }
    // Copying is deleted so that exactly one destructor restores the saved hook.
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

private:
    // Passes each call to the real ::write, capped at the bytes still allowed. For example, with a
    // budget of 4096 and one 5000-byte write, the first call writes at most 4096 and the next
    // fails with ENOSPC.
    static ssize_t writeWithinBudget(int descriptor, const void* bytes, std::size_t count) {
        if (remaining_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = ::write(descriptor, bytes, std::min(count, remaining_));
        // Only bytes actually written use up the budget; a failed or zero-length real write leaves
        // it alone.
        if (written > 0) {
            remaining_ -= static_cast<std::size_t>(written);
        }
        return written;
    }

    // Static because writeWithinBudget is a plain function pointer with no object to hold state,
    // so only one FailingDisk should be alive at a time.
    static inline std::size_t remaining_ = 0;
    FileWriteFunction previous_ = nullptr;
};

Bytes contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file in binary mode; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Byte i is i*7 truncated to 8 bits, so i=37 gives 259, which becomes 3. A shorter result is
// always a prefix of a longer one, so contents of different sizes still compare unequal.
Bytes countingBytes(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    return bytes;
}

// Each test gets a folder of its own, so that it can check that nothing but
// the expected files is left in it.
class FileReplace : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        // Named after the running test, so tests in this fixture never share a folder. Leftovers
        // from an earlier run are removed first.
        folder_ = fs::path(::testing::TempDir()) /
                  ("file_replace_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // Write bits are added back first because AReadOnlyFolderKeepsItsFile removes them, and
        // without them remove_all could not delete the entries.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
        StartedLibrary::TearDown();
    }

    // Sorted so the result can be compared with fixed lists whatever order the directory gives. A
    // leftover temporary file would show up here.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(FileReplace, AWriteThatFailsPartWayKeepsTheOldFileAndItsPermissions) {
    const fs::path target = folder_ / "picture.bin";
    const Bytes old = countingBytes(300);
    ASSERT_TRUE(writeWholeFile(target.string(), old).hasValue());
    // Not what a new file gets under the usual umask, so a kept mode shows.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Bytes replacement = countingBytes(5000);

    // Every budget is short of the 5000 bytes needed, even the last, which fails on the final
    // byte, so each replace must fail.
    for (const std::size_t budget :
         {std::size_t{0}, std::size_t{1}, std::size_t{4096}, replacement.size() - 1}) {
        SCOPED_TRACE(budget);
        FailingDisk disk(budget);
        const Result<void> written = writeWholeFile(target.string(), replacement);
        ASSERT_FALSE(written.hasValue());
        EXPECT_EQ(written.error().status, Win32Error);
        EXPECT_EQ(contentOf(target), old);
        // Only the original name may remain: no half-written temporary file beside it.
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"picture.bin"});
    }

    ASSERT_TRUE(writeWholeFile(target.string(), replacement).hasValue());
    EXPECT_EQ(contentOf(target), replacement);
    // The replaced file keeps the mode set on the old file instead of getting the default mode for
    // a new file.
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"picture.bin"});
}

TEST_F(FileReplace, ANameThatIsALinkHasItsTargetReplaced) {
    const fs::path target = folder_ / "real.bin";
    const fs::path link = folder_ / "link.bin";
    ASSERT_TRUE(writeWholeFile(target.string(), countingBytes(10)).hasValue());
    // A relative link inside the same folder. After the write it must still be a link, and the
    // content must have landed in real.bin.
    fs::create_symlink(target.filename(), link);
    ASSERT_TRUE(writeWholeFile(link.string(), countingBytes(20)).hasValue());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(target), countingBytes(20));
}

TEST_F(FileReplace, PlacesThatCannotTakeTheFileAreAccessDeniedAndLeaveNothing) {
    const fs::path plainFile = folder_ / "plain";
    ASSERT_TRUE(writeWholeFile(plainFile.string(), countingBytes(3)).hasValue());
    fs::create_directory(folder_ / "folder");
    // The last is a folder of the kernel's that not even root can add to.
    for (const fs::path& place :
         {plainFile / "picture.png", folder_ / "folder", folder_ / "missing" / "picture.png",
          fs::path("/proc/self/picture.png")}) {
        SCOPED_TRACE(place.string());
        const Result<void> written = writeWholeFile(place.string(), countingBytes(8));
        ASSERT_FALSE(written.hasValue());
        EXPECT_EQ(written.error().status, AccessDenied);
    }
    EXPECT_EQ(contentOf(plainFile), countingBytes(3));
    // Neither failed place left anything behind, and the plain file is unchanged.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_TRUE(fs::is_empty(folder_ / "folder"));
}

TEST_F(FileReplace, AReadOnlyFolderKeepsItsFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root from writing";
    }
    const fs::path target = folder_ / "picture.bin";
    ASSERT_TRUE(writeWholeFile(target.string(), countingBytes(8)).hasValue());
    // Only the folder loses its write bits; the file itself keeps its own. The save must still
    // fail and leave the old content.
    fs::permissions(folder_,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const Result<void> written = writeWholeFile(target.string(), countingBytes(16));
    ASSERT_FALSE(written.hasValue());
    EXPECT_EQ(written.error().status, AccessDenied);
    EXPECT_EQ(contentOf(target), countingBytes(8));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"picture.bin"});
}

TEST_F(FileReplace, AFailedPictureSaveLeavesTheLoadedFileUsable) {
    const fs::path target = folder_ / "picture.png";
    const std::u16string name = wideName(target);
    ASSERT_EQ(GdipSaveImageToFile(makeBitmap(5, 2), wide(name), &kPngEncoder, nullptr), Ok);
    const Bytes old = contentOf(target);
    {
        // A 40-byte budget makes the BMP save of the 9x9 bitmap fail part-way with Win32Error.
        FailingDisk disk(40);
        EXPECT_EQ(GdipSaveImageToFile(makeBitmap(9, 9), wide(name), &kBmpEncoder, nullptr),
                  Win32Error);
    }
    EXPECT_EQ(contentOf(target), old);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"picture.png"});

    // Saving over the file a picture came from still works.
    GpImage loaded = 0;
    ASSERT_EQ(GdipLoadImageFromFile(wide(name), &loaded), Ok);
    // Saves a picture over the same file it was loaded from; saved[0] being 'B' shows that the BMP
    // encoder's output replaced the PNG.
    ASSERT_EQ(GdipSaveImageToFile(loaded, wide(name), &kBmpEncoder, nullptr), Ok);
    const Bytes saved = contentOf(target);
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved[0], 'B');
    EXPECT_EQ(GdipDisposeImage(loaded), Ok);
}

// A multi-frame save rewrites the whole file at each step; a failed step
// leaves the file of the step before.
TEST_F(FileReplace, AFailedPageAddKeepsThePagesSavedBefore) {
    const fs::path target = folder_ / "pages.tif";
    const std::u16string name = wideName(target);
    const GpBitmap first = makeBitmap(4, 4);
    std::uint32_t multi = EncoderValueMultiFrame;
    // The multi-frame flag starts a save that later pages are added to through the same bitmap.
    const EncoderParameters begin = oneLongParameter(kEncoderSaveFlag, multi);
    ASSERT_EQ(GdipSaveImageToFile(first, wide(name), &kTiffEncoder, &begin), Ok);
    const Bytes onePage = contentOf(target);

    std::uint32_t page = EncoderValueFrameDimensionPage;
    const EncoderParameters add = oneLongParameter(kEncoderSaveFlag, page);
    {
        // The budget equals the size of the one-page file, and rewriting the file with a second
        // page needs more than that, so the add fails part-way.
        FailingDisk disk(onePage.size());
        EXPECT_EQ(GdipSaveAddImage(first, makeBitmap(8, 8), &add), Win32Error);
    }
    EXPECT_EQ(contentOf(target), onePage);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"pages.tif"});

    GpImage file = 0;
    ASSERT_EQ(GdipLoadImageFromFile(wide(name), &file), Ok);
    UINT pages = 0;
    // The file on disk still holds exactly the one page saved before the failed add.
    EXPECT_EQ(GdipImageGetFrameCount(file, &kFrameDimensionPage, &pages), Ok);
    EXPECT_EQ(pages, 1u);
    EXPECT_EQ(GdipDisposeImage(file), Ok);
    // Ends the multi-frame save begun on the first bitmap, after the checks above are done.
    endMultiFrameSave(first);
}

} // namespace
} // namespace vellumark::gdiplus::testing
