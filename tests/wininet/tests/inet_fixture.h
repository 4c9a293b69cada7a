// The fixture of the test wininet.dll's own tests: the library loaded as the
// driver loads it (LoadLibraryW(L"WININET"), every call looked up by name),
// a fresh root, cache and log per test, and readers of the call log.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "wininet/wininet_test_library.h"
#include "support/temp_dir.h"

// The library's calls, looked up in the module that "WININET" loads.
struct InetCalls {
    HMODULE module = nullptr;
    InternetOpenWFn openSession = nullptr;
    InternetOpenUrlWFn openUrl = nullptr;
    InternetReadFileFn read = nullptr;
    InternetSetFilePointerFn seek = nullptr;
    InternetCloseHandleFn close = nullptr;
    InternetCombineUrlWFn combine = nullptr;
    TestInetLiveHandlesFn liveHandles = nullptr;
    TestInetResetFn reset = nullptr;
    TestInetMapUrlFn mapUrl = nullptr;
};

// Loads the library and looks up every call; false when the load or a
// look-up fails (Wine's own library lacks the control calls).
inline bool LoadInet(InetCalls* calls) {
    HMODULE module = LoadLibraryW(L"WININET");
    if (!module) return false;
    auto find = [module](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
            GetProcAddress(module, name));
        return slot != nullptr;
    };
    calls->module = module;
    return find(calls->openSession, "InternetOpenW") && find(calls->openUrl, "InternetOpenUrlW") &&
           find(calls->read, "InternetReadFile") && find(calls->seek, "InternetSetFilePointer") &&
           find(calls->close, "InternetCloseHandle") &&
           find(calls->combine, "InternetCombineUrlW") &&
           find(calls->liveHandles, "TestInetLiveHandles") && find(calls->reset, "TestInetReset") &&
           find(calls->mapUrl, "TestInetMapUrl");
}

// One line of the call log: the function and its fields in order, each
// (name, value), with bare names (null pointers) as (name, "<null>").
struct LogLine {
    std::string function;
    std::vector<std::pair<std::string, std::string>> fields;

    std::string Field(const std::string& name) const {
        for (const auto& [key, value] : fields)
            if (key == name) return value;
        return "<missing>";
    }
};

inline std::vector<LogLine> ParseLog(const std::string& text) {
    std::vector<LogLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        LogLine parsed;
        size_t field = 0;
        for (bool first = true;; first = false) {
            const size_t tab = line.find('\t', field);
            const std::string part = line.substr(field, tab - field);
            if (first) {
                parsed.function = part;
            } else {
                const size_t equals = part.find('=');
                if (equals == std::string::npos)
                    parsed.fields.emplace_back(part, "<null>");
                else
                    parsed.fields.emplace_back(part.substr(0, equals), part.substr(equals + 1));
            }
            if (tab == std::string::npos) break;
            field = tab + 1;
        }
        lines.push_back(std::move(parsed));
    }
    return lines;
}

inline void SetVariable(const wchar_t* name, const std::wstring& value) {
    SetEnvironmentVariableW(name, value.c_str());
}
inline void ClearVariable(const wchar_t* name) { SetEnvironmentVariableW(name, nullptr); }

constexpr const wchar_t* kKnobs[] = {L"KELBMP_INET_FAIL_SESSION", L"KELBMP_INET_FAIL_ONLINE_OPEN",
                                     L"KELBMP_INET_FAIL_READ_AFTER", L"KELBMP_INET_FAIL_COMBINE"};

// Every test: the library loaded and reset, a root folder that exists, a
// cache folder that does not yet, a log file, and no knob set.
class InetTest : public ::testing::Test {
protected:
    TempDir dir;
    std::wstring root = dir.File(L"root");
    std::wstring cache = dir.File(L"cache\\inner");  // two folders to create
    std::wstring logFile = dir.File(L"calls.log");
    InetCalls inet;

    void SetUp() override {
        CreateDirectoryW(root.c_str(), nullptr);
        SetVariable(L"KELBMP_INET_ROOT", root);
        SetVariable(L"KELBMP_INET_CACHE", cache);
        SetVariable(L"KELBMP_INET_LOG", logFile);
        for (const wchar_t* knob : kKnobs) ClearVariable(knob);
        ASSERT_TRUE(LoadInet(&inet)) << "the test wininet.dll did not answer \"WININET\"";
        inet.reset();
    }

    void TearDown() override {
        if (inet.module) {
            inet.reset();
            FreeLibrary(inet.module);
        }
        for (const wchar_t* name : {L"KELBMP_INET_ROOT", L"KELBMP_INET_CACHE", L"KELBMP_INET_LOG"})
            ClearVariable(name);
        for (const wchar_t* knob : kKnobs) ClearVariable(knob);
    }

    // Unloads the library and loads it again, as the driver does between
    // streams; the module must really have gone in between.
    void Reload() {
        FreeLibrary(inet.module);
        ASSERT_EQ(GetModuleHandleW(L"wininet.dll"), nullptr) << "the library stayed loaded";
        inet = InetCalls{};
        ASSERT_TRUE(LoadInet(&inet));
    }

    // Puts bytes at <root>\relative, creating its folders.
    void Serve(const std::wstring& relative, const std::string& bytes) {
        const std::wstring path = root + L"\\" + relative;
        for (size_t slash = path.find(L'\\', root.size() + 1); slash != std::wstring::npos;
             slash = path.find(L'\\', slash + 1))
            CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        ASSERT_TRUE(WriteWholeFile(path, bytes));
    }

    HINTERNET Session(bool offline) {
        return inet.openSession(L"KelFile", testinet::kOpenTypePreconfig, nullptr, nullptr,
                                offline ? testinet::kFlagOffline : 0);
    }

    HINTERNET OpenUrl(HINTERNET session, const wchar_t* url) {
        return inet.openUrl(session, url, nullptr, 0, 0, 0);
    }

    // Reads the handle to its end, chunk bytes at a time; the bytes it
    // delivered. A failed read ends the test.
    std::string ReadToEnd(HINTERNET url, uint32_t chunk = 32000) {
        std::string bytes;
        std::vector<char> buffer(chunk);
        for (;;) {
            uint32_t read = 0;
            const BOOL ok = inet.read(url, buffer.data(), chunk, &read);
            EXPECT_TRUE(ok) << "read failed with " << GetLastError();
            if (!ok || read == 0) return bytes;
            bytes.append(buffer.data(), read);
        }
    }

    // What an offline session finds for url: the bytes, or the open's error
    // as "error N".
    std::string OfflineContent(const wchar_t* url) {
        HINTERNET session = Session(true);
        HINTERNET handle = OpenUrl(session, url);
        const std::string found =
            handle ? ReadToEnd(handle) : "error " + std::to_string(GetLastError());
        if (handle) inet.close(handle);
        inet.close(session);
        return found;
    }

    // Reads url whole on a fresh online session: the download that fills
    // the cache.
    std::string Download(const wchar_t* url) {
        HINTERNET session = Session(false);
        HINTERNET handle = OpenUrl(session, url);
        EXPECT_NE(handle, nullptr) << "open failed with " << GetLastError();
        const std::string bytes = handle ? ReadToEnd(handle) : "";
        if (handle) inet.close(handle);
        inet.close(session);
        return bytes;
    }

    std::vector<LogLine> Log() const { return ParseLog(ReadWholeFile(logFile)); }
};

// Every byte value, several times over, so that a copy that treats the
// bytes as text or cuts them at a NUL shows.
inline std::string AllByteValues(size_t repeats) {
    std::string bytes;
    for (size_t r = 0; r < repeats; ++r)
        for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}
