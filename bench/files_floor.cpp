// kelbmp_files_floor.exe OUTDIR NAME...: the least a safe batch conversion
// of small files costs in plain Windows calls, for scripts/bench-host to set
// beside bmptool's. For each NAME it reads the whole file, writes as many
// bytes as a PPM of the same pixels takes under a temporary name in a
// folder of its own inside OUTDIR, and moves that over OUTDIR\NAME.ppm:
// the calls bmptool cannot do without, and none of the decoding. With
// --direct before OUTDIR it writes each output in place instead, to show
// what the temporary and the move cost.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool ReadWhole(const std::wstring& name, std::vector<char>& bytes) {
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    const bool read = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    return read && got == bytes.size();
}

bool WriteWhole(const std::wstring& name, const std::vector<char>& bytes) {
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool written =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    return CloseHandle(file) && written && put == bytes.size();
}

std::wstring Stem(const std::wstring& name) {
    const size_t cut = name.find_last_of(L"/\\");
    std::wstring stem = cut == std::wstring::npos ? name : name.substr(cut + 1);
    const size_t dot = stem.rfind(L'.');
    return dot == std::wstring::npos ? stem : stem.substr(0, dot);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool direct = argc > 1 && std::wstring(argv[1]) == L"--direct";
    if (direct) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: kelbmp_files_floor [--direct] OUTDIR NAME...\n");
        return 2;
    }
    const std::wstring outdir = std::wstring(argv[1]) + L"\\";
    const std::wstring temporaries = outdir + L".floor";
    CreateDirectoryW(outdir.c_str(), nullptr);
    CreateDirectoryW(temporaries.c_str(), nullptr);
    std::vector<char> input, output;
    for (int i = 2; i < argc; ++i) {
        if (!ReadWhole(argv[i], input)) return 1;
        // A PPM of an 8-bit page holds 3 bytes a pixel where the file held
        // one and its palette: about three times the file.
        output.assign(input.size() * 3, 'x');
        const std::wstring target = outdir + Stem(argv[i]) + L".ppm";
        if (direct) {
            if (!WriteWhole(target, output)) return 1;
            continue;
        }
        const std::wstring temporary = temporaries + L"\\" + std::to_wstring(i) + L".part";
        if (!WriteWhole(temporary, output)) return 1;
        if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
    }
    RemoveDirectoryW(temporaries.c_str());
    return 0;
}
