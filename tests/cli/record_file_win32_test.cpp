// The record file on Windows: its handle grants what each call documents (read it from the
// handle itself: Wine does not enforce access), links and junctions are refused while other
// reparse points (a OneDrive placeholder) are the file itself, each line goes whole to the end
// as it stands under the lock, a lock held by another program is waited for only so long, and
// a path outside the system's code page passes whole.
#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/wide_text.h"
#include "tests/test_names.h"
#include "tools/cli/record_file.h"
#include "tools/cli/win32/record_handle.h"

namespace orvane::cli {
namespace {

std::string TempPath(const std::string& name) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return Narrow(folder) + name + std::to_string(GetCurrentProcessId());
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(std::filesystem::path(Widen(path)), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(RecordHandle, GrantsWhatTheLockTheWriteAtAnOffsetAndTheFlushNeed) {
    const std::string path = TempPath("orvane-record-access-");
    const HANDLE file = OpenRecordHandle(path, true);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    PUBLIC_OBJECT_BASIC_INFORMATION info{};
    ULONG length = 0;
    ASSERT_EQ(NtQueryObject(file, ObjectBasicInformation, &info, sizeof info, &length), 0);
    for (const ACCESS_MASK needed : {ACCESS_MASK{FILE_READ_DATA}, ACCESS_MASK{FILE_WRITE_DATA},
                                     ACCESS_MASK{FILE_APPEND_DATA}}) {
        EXPECT_EQ(info.GrantedAccess & needed, needed) << std::hex << info.GrantedAccess;
    }
    CloseHandle(file);
    DeleteFileW(Widen(path).c_str());
}

struct TagRow {
    const char* name;
    DWORD tag;
    bool link;
    friend void PrintTo(const TagRow& row, std::ostream* os) { *os << row.name; }
};

class ReparseTags : public ::testing::TestWithParam<TagRow> {};

TEST_P(ReparseTags, OnlyNameSurrogatesAreRefused) {
    EXPECT_EQ(IsLinkReparseTag(GetParam().tag), GetParam().link) << std::hex << GetParam().tag;
}

// The tags' values as winnt.h and Microsoft's reparse tag list give them.
INSTANTIATE_TEST_SUITE_P(
    Tags, ReparseTags,
    ::testing::Values(TagRow{"SymbolicLink", 0xA000000C, true},
                      TagRow{"Junction", 0xA0000003, true},
                      TagRow{"WslSymbolicLink", 0xA000001D, true},
                      TagRow{"OneDrivePlaceholder", 0x9000601A, false},
                      TagRow{"CloudFile", 0x9000001A, false},
                      TagRow{"Deduplicated", 0x80000013, false},
                      TagRow{"CompressedByWof", 0x80000017, false},
                      TagRow{"AppExecutionAlias", 0x8000001B, false}),
    CaseName{});

TEST(RecordFileOnWindows, LinesGoWholeToTheEndAsItStandsUnderTheLock) {
    const std::string path = TempPath("orvane-record-lines-");
    {
        std::ofstream earlier(std::filesystem::path(Widen(path)), std::ios::binary);
        earlier << "{\"earlier\":true}\n";
    }
    {
        RecordFile record;
        std::string error;
        ASSERT_TRUE(record.Open(path, error)) << error;
        ASSERT_TRUE(record.Append("{\"n\":1}", error)) << error;
        // Another program's line comes between (as from another PC on a share).
        const HANDLE other = OpenRecordHandle(path, true);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end{};
        ASSERT_TRUE(GetFileSizeEx(other, &end));
        OVERLAPPED at{};
        at.Offset = end.LowPart;
        const std::string line = "{\"other\":true}\r\n";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(other, line.data(), static_cast<DWORD>(line.size()), &written, &at));
        CloseHandle(other);
        ASSERT_TRUE(record.Append("{\"n\":2}", error)) << error;
    }
    EXPECT_EQ(ReadAll(path),
              "{\"earlier\":true}\n{\"n\":1}\r\n{\"other\":true}\r\n{\"n\":2}\r\n");
    DeleteFileW(Widen(path).c_str());
}

TEST(RecordFileOnWindows, ALockHeldByAnotherProgramIsWaitedForTenSecondsAtMost) {
    const std::string path = TempPath("orvane-record-held-");
    RecordFile record;
    std::string error;
    ASSERT_TRUE(record.Open(path, error)) << error;
    const HANDLE other = OpenRecordHandle(path, true);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at));
    EXPECT_FALSE(record.Append("{\"n\":1}", error));
    EXPECT_NE(error.find("held its lock for 10 s"), std::string::npos) << error;
    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(other);
    EXPECT_TRUE(record.Append("{\"n\":1}", error)) << error;
    DeleteFileW(Widen(path).c_str());
}

TEST(RecordFileOnWindows, APathOutsideTheCodePagePassesWhole) {
    // "기록" (record, in Korean) in the file's name.
    const std::string path = TempPath("orvane-\xEA\xB8\xB0\xEB\xA1\x9D-");
    {
        RecordFile record;
        std::string error;
        ASSERT_TRUE(record.Open(path, error)) << error;
        ASSERT_TRUE(record.Append("{\"n\":1}", error)) << error;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Widen(path).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no file by that name";
    FindClose(search);
    EXPECT_EQ(ReadAll(path), "{\"n\":1}\r\n");
    DeleteFileW(Widen(path).c_str());
}

}  // namespace
}  // namespace orvane::cli
