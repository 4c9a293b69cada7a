// The info, raw and topnm commands: one document after another, a refusal
// reported and counted without stopping the rest.
#include "tools/bmptool/commands.h"

#include <cstdio>

#include "tools/bmptool/output_guard.h"
#include "tools/bmptool/page_layout.h"
#include "tools/bmptool/page_report.h"
#include "tools/bmptool/ppm_decoder.h"
#include "tools/bmptool/refusal.h"
#include "tools/bmptool/standard_documents.h"
#include "tools/bmptool/whole_file.h"
#include "tools/hostkit/status_text.h"

namespace {

// Reads the page; on a refusal reports it and returns false.
bool ReadOrRefuse(const LoadedDriver& driver, const std::string& name, PageReading& reading) {
    reading = ReadNamedPage(driver, name);
    if (reading.status == 0) return true;
    Refuse(name, FailedCallText(reading.failedStep, reading.status, driver.module));
    return false;
}

bool WriteOrRefuse(const std::string& name, const std::string& path,
                   std::span<const uint8_t> bytes) {
    return WriteGuarded(name, path, [&](const std::string& written) {
        return WriteWholeFile(written, bytes) ? std::string() : "cannot write " + path;
    });
}

}  // namespace

int RunInfo(const LoadedDriver& driver, const std::vector<std::string>& names, bool json) {
    int exitStatus = 0;
    for (const std::string& name : names) {
        if (Interrupted()) return kInterruptedExit;
        const PageReading reading = ReadNamedPage(driver, name);
        if (reading.status != 0) exitStatus = 1;
        const std::string text =
            json ? PageJson(name, reading) + "\n" : DescribePage(driver, name, reading);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    return Interrupted() ? kInterruptedExit : exitStatus;
}

int RunRaw(const LoadedDriver& driver, const OutputJobs& jobs) {
    int exitStatus = 0;
    for (const auto& [name, path] : jobs) {
        if (Interrupted()) return kInterruptedExit;
        PageReading reading;
        if (!ReadOrRefuse(driver, name, reading) || !WriteOrRefuse(name, path, reading.data))
            exitStatus = 1;
    }
    return Interrupted() ? kInterruptedExit : exitStatus;
}

int RunToPnm(const LoadedDriver& driver, const OutputJobs& jobs) {
    int exitStatus = 0;
    for (const auto& [name, path] : jobs) {
        if (Interrupted()) return kInterruptedExit;
        PageReading reading;
        if (!ReadOrRefuse(driver, name, reading)) {
            exitStatus = 1;
            continue;
        }
        const DecodeResult decoded = DecodePage(LayoutFromTags(reading.tags), reading.data);
        if (!decoded.refusal.empty()) {
            Refuse(name, "cannot convert: " + decoded.refusal);
            exitStatus = 1;
        } else if (!WriteOrRefuse(name, path, PpmBytes(decoded.picture))) {
            exitStatus = 1;
        }
    }
    return Interrupted() ? kInterruptedExit : exitStatus;
}
