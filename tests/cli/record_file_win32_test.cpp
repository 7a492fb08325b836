// The record file's handle on Windows grants what LockFileEx needs (Windows checks it; Wine
// does not, so the granted access is read from the handle itself), and a record opened and
// appended to twice holds both lines, each whole, at the end.
#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/cli/record_file.h"
#include "tools/cli/win32/record_handle.h"

namespace orvane::cli {
namespace {

std::string TempPath(const char* name) {
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + name + std::to_string(GetCurrentProcessId());
}

TEST(RecordHandle, GrantsReadForTheLockAndAppendButNotOverwrite) {
    const std::string path = TempPath("orvane-record-access-");
    const HANDLE file = OpenRecordForAppend(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    PUBLIC_OBJECT_BASIC_INFORMATION info{};
    ULONG length = 0;
    ASSERT_EQ(NtQueryObject(file, ObjectBasicInformation, &info, sizeof info, &length), 0);
    EXPECT_NE(info.GrantedAccess & FILE_READ_DATA, 0u) << std::hex << info.GrantedAccess;
    EXPECT_NE(info.GrantedAccess & FILE_APPEND_DATA, 0u) << std::hex << info.GrantedAccess;
    EXPECT_EQ(info.GrantedAccess & FILE_WRITE_DATA, 0u) << std::hex << info.GrantedAccess;
    OVERLAPPED at{};
    EXPECT_TRUE(LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at));
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(file);
    DeleteFileA(path.c_str());
}

TEST(RecordFileOnWindows, LinesGoToTheEndWhole) {
    const std::string path = TempPath("orvane-record-lines-");
    {
        std::ofstream earlier(path, std::ios::binary);
        earlier << "{\"earlier\":true}\n";
    }
    {
        RecordFile record;
        std::string error;
        ASSERT_TRUE(record.Open(path, error)) << error;
        ASSERT_TRUE(record.Append("{\"n\":1}", error)) << error;
        ASSERT_TRUE(record.Append("{\"n\":2}", error)) << error;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "{\"earlier\":true}\n{\"n\":1}\r\n{\"n\":2}\r\n");
    in.close();
    DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace orvane::cli
