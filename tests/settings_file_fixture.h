#pragma once

// What the settings file tests share: a scratch folder of their own, bytes in and out, the
// error a call raises and what the process still holds open.
#include "io_fault.h"
#include "settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

const std::string writtenDefault = "[Wexmoor]\r\nSpeed=100\r\n";

class SettingsFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("wexmoor-test-" + std::to_string(random()));
        fs::create_directories(folder_);
#ifndef _WIN32
        // Open to other users, so that a test may run part of itself as one.
        fs::permissions(folder_, fs::perms(0755));
#endif
    }

    void TearDown() override
    {
        settings_io::ClearIoFaults();
#ifndef _WIN32
        chmod(folder_.string().c_str(), 0755);
#endif
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string path(const std::string &name = "wexmoor.INI") const
    {
        return (folder_ / name).string();
    }

    static void writeBytes(const std::string &file, const std::string &bytes)
    {
        std::ofstream out(fs::u8path(file), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << file;
    }

    static std::string readBytes(const std::string &file)
    {
        std::ifstream in(fs::u8path(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::vector<std::int32_t> load(const std::string &file)
    {
        std::vector<std::int32_t> applied;
        LoadSettings(file, [&](std::int32_t speed) { applied.push_back(speed); });
        return applied;
    }

    std::vector<std::string> folderEntries(const fs::path &folder) const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().u8string());
        }
        return names;
    }
    std::vector<std::string> folderEntries() const
    {
        return folderEntries(folder_);
    }

    // What this process holds open: on POSIX, its descriptors; on Windows, the files in the
    // scratch folder that cannot be opened with share mode 0, as a handle of ours on one makes
    // that fail with a sharing violation.
    std::size_t heldOpen() const
    {
        std::size_t count = 0;
#ifdef _WIN32
        for (const auto &entry : fs::directory_iterator(folder_)) {
            HANDLE file = CreateFileW(entry.path().wstring().c_str(), GENERIC_READ, 0, nullptr,
                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
            } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
                ++count;
            }
        }
#else
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/fd")) {
            ++count;
        }
#endif
        return count;
    }

    fs::path folder_;
};

// The error a call raises; a call that raises none fails the test.
inline EInOutError errorFrom(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EInOutError &error) {
        return error;
    }
    ADD_FAILURE() << "no EInOutError was raised";
    return EInOutError(0);
}

// The error code a call raises, 0 for none.
inline int errorCodeOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EInOutError &error) {
        return error.ErrorCode;
    }
    return 0;
}

#ifndef _WIN32
const uid_t unprivilegedUser = 65534;

// Runs body as an unprivileged user, since permissions do not stop root, and returns the error
// code it raised (0 for none).
inline int errorCodeAsUnprivileged(const std::function<void()> &body)
{
    if (geteuid() != 0) {
        return errorCodeOf(body);
    }
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(unprivilegedUser) != 0 || setuid(unprivilegedUser) != 0) {
            _exit(255);
        }
        _exit(errorCodeOf(body));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif
