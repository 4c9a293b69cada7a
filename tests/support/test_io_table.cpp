// The test I/O function table's slots: each logs its call, asks the fault plan
// whether this call fails, and otherwise forwards to the wide table it wraps.

#include "support/test_io_table.h"

#include <windows.h>

#include <cstdio>

namespace {

TestIoState state;

const char* SlotName(IoSlotBit slot) {
    switch (slot) {
        case IO_CREATE: return "create";
        case IO_DELETE: return "delete";
        case IO_OPEN: return "open";
        case IO_CLOSE: return "close";
        case IO_WRITE: return "write";
        case IO_READ: return "read";
        case IO_SEEK: return "seek";
        default: return "?";
    }
}

std::wstring Widen(const char* ansi) {
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    std::wstring wide(units > 0 ? units : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), units);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

std::string Utf8(const wchar_t* wide) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    text.resize(strlen(text.c_str()));
    return text;
}

// The name as logged, and as the forwarded wide table takes it.
struct Name {
    std::string logged;
    std::wstring wide;
};

Name TakeName(const void* name) {
    if (state.version == KEL_IO_WIDE) {
        const wchar_t* wide = static_cast<const wchar_t*>(name);
        return {Utf8(wide), wide};
    }
    const char* ansi = static_cast<const char*>(name);
    return {ansi, Widen(ansi)};
}

// True when the plan makes this call fail.
bool Faulty(IoSlotBit slot) {
    if (!(state.plan.slots & slot) || state.plan.nth == 0) return false;
    if (state.plan.kind == FAULT_SHORT_READ && slot != IO_READ) return false;
    ++state.counted;
    const bool hit = state.plan.persistent ? state.counted >= state.plan.nth
                                           : state.counted == state.plan.nth;
    if (hit) ++state.injected;
    return hit;
}

int32_t Log(IoCall call) {
    state.calls.push_back(call);
    return call.result;
}

// The forwarded table's handle for one the driver holds.
int32_t Forwarded(int32_t stream) {
    const auto found = state.forwarded.find(stream);
    return found == state.forwarded.end() ? stream : found->second;
}

// The handle the driver gets for a stream the forwarded table opened.
int32_t Handed(int32_t result) {
    if (result < 0 || !state.fixedHandle) return result;
    state.forwarded[state.handle] = result;
    return state.handle;
}

int32_t KEL_IO_CALL TestCreate(const void* name, uint32_t second, uint32_t third,
                               uint32_t fourth, uint32_t attributes) {
    const Name taken = TakeName(name);
    IoCall call;
    call.slot = IO_CREATE;
    call.name = taken.logged;
    call.second = second;
    call.third = third;
    call.fourth = fourth;
    call.mode = attributes;
    if (Faulty(IO_CREATE)) {
        call.result = state.plan.status;
        call.injected = true;
    } else {
        call.result = Handed(state.forward.create(taken.wide.c_str(), second, third, fourth,
                                                  attributes));
    }
    if (call.result >= 0) ++state.creates;
    return Log(call);
}

int32_t KEL_IO_CALL TestDelete(const void* name, uint32_t second) {
    const Name taken = TakeName(name);
    IoCall call;
    call.slot = IO_DELETE;
    call.name = taken.logged;
    call.second = second;
    if (Faulty(IO_DELETE)) {
        call.result = state.plan.status;
        call.injected = true;
    } else {
        call.result = state.forward.remove(taken.wide.c_str(), second);
    }
    return Log(call);
}

int32_t KEL_IO_CALL TestOpen(const void* name, uint32_t second, uint32_t third,
                             const void* base, uint32_t mode) {
    const Name taken = TakeName(name);
    IoCall call;
    call.slot = IO_OPEN;
    call.name = taken.logged;
    call.second = second;
    call.third = third;
    call.base = reinterpret_cast<uintptr_t>(base);
    call.mode = mode;
    if (Faulty(IO_OPEN)) {
        call.result = state.plan.status;
        call.injected = true;
    } else {
        std::wstring wideBase;
        if (base && state.version != KEL_IO_WIDE) wideBase = Widen(static_cast<const char*>(base));
        const void* forwardedBase = !base || state.version == KEL_IO_WIDE
                                        ? base
                                        : static_cast<const void*>(wideBase.c_str());
        call.result = Handed(
            state.forward.open(taken.wide.c_str(), second, third, forwardedBase, mode));
    }
    if (call.result >= 0) ++state.opens;
    return Log(call);
}

int32_t KEL_IO_CALL TestClose(int32_t stream) {
    IoCall call;
    call.slot = IO_CLOSE;
    call.stream = stream;
    ++state.closes;
    const bool faulty = Faulty(IO_CLOSE);
    call.result = state.forward.close(Forwarded(stream));
    state.forwarded.erase(stream);
    if (faulty) {
        call.result = state.plan.status;
        call.injected = true;
    }
    return Log(call);
}

int32_t KEL_IO_CALL TestWrite(int32_t stream, const void* bytes, uint32_t count) {
    IoCall call;
    call.slot = IO_WRITE;
    call.stream = stream;
    call.count = count;
    if (Faulty(IO_WRITE)) {
        if (state.plan.kind == FAULT_TORN_WRITE)
            state.forward.write(Forwarded(stream), bytes, count / 2);
        call.result = state.plan.status;
        call.injected = true;
    } else {
        call.result = state.forward.write(Forwarded(stream), bytes, count);
    }
    return Log(call);
}

int32_t KEL_IO_CALL TestRead(int32_t stream, void* buffer, uint32_t count) {
    IoCall call;
    call.slot = IO_READ;
    call.stream = stream;
    call.count = count;
    uint32_t asked = count;
    if (Faulty(IO_READ)) {
        call.injected = true;
        if (state.plan.kind == FAULT_STATUS) {
            call.result = state.plan.status;
            return Log(call);
        }
        asked = count / 2;
    }
    call.result = state.forward.read(Forwarded(stream), buffer, asked);
    return Log(call);
}

int32_t KEL_IO_CALL TestSeek(int32_t stream, int32_t offset, uint32_t origin) {
    IoCall call;
    call.slot = IO_SEEK;
    call.stream = stream;
    call.offset = offset;
    call.origin = origin;
    if (Faulty(IO_SEEK)) {
        call.result = state.plan.status;
        call.injected = true;
    } else {
        call.result = state.forward.seek(Forwarded(stream), offset, origin);
    }
    return Log(call);
}

}  // namespace

TestIoState& TestIo() { return state; }

void TestIoReset(const KelIOFns& forward, uint16_t version) {
    state = TestIoState{};
    state.forward = forward;
    state.version = version;
}

KelIOFns TestIoTable() {
    KelIOFns table{};
    table.version = state.version;
    table.create = TestCreate;
    table.remove = TestDelete;
    table.open = TestOpen;
    table.close = TestClose;
    table.write = TestWrite;
    table.read = TestRead;
    table.seek = TestSeek;
    return table;
}

void TestIoFault(const FaultPlan& plan) {
    state.plan = plan;
    state.counted = 0;
    state.injected = 0;
}

void TestIoNoFaults() { TestIoFault(FaultPlan{}); }

void TestIoFixedHandle(int32_t handle) {
    state.fixedHandle = true;
    state.handle = handle;
}

std::vector<IoCall> TestIoCalls(uint32_t slots) {
    std::vector<IoCall> chosen;
    for (const IoCall& call : state.calls)
        if (call.slot & slots) chosen.push_back(call);
    return chosen;
}

bool TestIoBalanced() { return state.opens + state.creates == state.closes; }

std::string DescribeCall(const IoCall& call) {
    char text[512];
    switch (call.slot) {
        case IO_CREATE:
            snprintf(text, sizeof text, "create(\"%s\", 0x%x, 0x%x, 0x%x, attributes 0x%x)",
                     call.name.c_str(), call.second, call.third, call.fourth, call.mode);
            break;
        case IO_DELETE:
            snprintf(text, sizeof text, "delete(\"%s\", 0x%x)", call.name.c_str(), call.second);
            break;
        case IO_OPEN:
            snprintf(text, sizeof text, "open(\"%s\", 0x%x, 0x%x, base 0x%lx, mode 0x%x)",
                     call.name.c_str(), call.second, call.third,
                     static_cast<unsigned long>(call.base), call.mode);
            break;
        case IO_CLOSE: snprintf(text, sizeof text, "close(%d)", call.stream); break;
        case IO_WRITE:
        case IO_READ:
            snprintf(text, sizeof text, "%s(%d, %u)", SlotName(call.slot), call.stream,
                     call.count);
            break;
        case IO_SEEK:
            snprintf(text, sizeof text, "seek(%d, %d, origin %u)", call.stream, call.offset,
                     call.origin);
            break;
        default: snprintf(text, sizeof text, "?"); break;
    }
    std::string line = text;
    line += " -> " + std::to_string(call.result);
    if (call.injected) line += " (injected)";
    return line;
}

std::string TestIoTrace() {
    std::string trace;
    for (const IoCall& call : state.calls) trace += DescribeCall(call) + "\n";
    return trace;
}
