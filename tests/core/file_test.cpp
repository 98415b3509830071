// The whole-file reader: bytes as they are, and a clear refusal (never a wait) of what is not a
// readable regular file or is larger than the caller allows.
#include "ze/zfile.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class ReadFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ze_read_file_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const char *name, const std::string &bytes) {
        fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir;
};
} // namespace

TEST_F(ReadFile, ReturnsEveryByte) {
    // NUL bytes, a CR LF and more than one read buffer's worth: nothing is translated or cut.
    std::string bytes("a\0b\r\n", 5);
    bytes += std::string(200000, 'x') + '\xff';
    std::optional<std::string> read = zReadFile(write("bytes", bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytes);
    EXPECT_EQ(zReadFile(write("empty", "")), std::string());
}

TEST_F(ReadFile, RefusesWhatIsNoReadableFile) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        const char *error;
    } cases[] = {
        {dir / "missing", "No such file or directory"},
        {dir, "not a regular file"},
        {fifo, "not a regular file"}, // refused at once: nothing waits for a writer
        {"/dev/zero", "not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_EQ(zReadFile(c.path, &error), std::nullopt);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(zReadFile(c.path), std::nullopt) << "without an error string";
    }
}

TEST_F(ReadFile, HoldsToTheLargestSizeAllowed) {
    const fs::path path = write("ten", "0123456789");
    EXPECT_EQ(zReadFile(path, nullptr, 10), "0123456789");
    std::string error;
    EXPECT_EQ(zReadFile(path, &error, 9), std::nullopt);
    EXPECT_EQ(error, "file too large");
    // A file whose size is not known in advance is held to the bound while it is read.
    EXPECT_EQ(zReadFile("/proc/self/status", &error, 8), std::nullopt);
    EXPECT_EQ(error, "file too large");
    EXPECT_TRUE(zReadFile("/proc/self/status").value_or("").find("Name:") != std::string::npos);
}
