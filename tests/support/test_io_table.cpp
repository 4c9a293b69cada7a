// The test I/O function table's slots: each hands its call to one
// interception, which asks the fault plan whether the call fails, forwards it
// to the wide table it wraps as the plan allows, and counts and logs it.

#include "support/test_io_table.h"

#include "tools/hostkit/text_conversion.h"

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

// The name as logged, and as the forwarded wide table takes it.
struct Name {
    std::string logged;
    std::wstring wide;
};

Name TakeName(const void* name) {
    if (state.version == KEL_IO_WIDE) {
        const wchar_t* wide = static_cast<const wchar_t*>(name);
        return {ToUtf8(wide), wide};
    }
    const char* ansi = static_cast<const char*>(name);
    return {ansi, FromAnsi(ansi)};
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

enum class Fault { NONE, STATUS, SHORT_READ, TORN_WRITE };

// The plan's decision on one call: a call whose slot is in the plan's mask is
// counted, whatever the plan's kind, and the nth (or, persistent, every one
// from the nth) fails. A short read or a torn write is the form the plan's
// kind gives a failing read or write; any other failing call gets the status.
Fault Decide(IoSlotBit slot) {
    if (!(state.plan.slots & slot) || state.plan.nth == 0) return Fault::NONE;
    ++state.counted;
    const bool hit = state.plan.persistent ? state.counted >= state.plan.nth
                                           : state.counted == state.plan.nth;
    if (!hit) return Fault::NONE;
    ++state.injected;
    if (state.plan.kind == FAULT_SHORT_READ && slot == IO_READ) return Fault::SHORT_READ;
    if (state.plan.kind == FAULT_TORN_WRITE && slot == IO_WRITE) return Fault::TORN_WRITE;
    return Fault::STATUS;
}

// Every slot's call passes through here, as `call` (its arguments) and
// `forward(count)`, which passes the call on to the forwarded table with
// `count` bytes of a read or write. Decides the call's fault, forwards it in
// full, in part or not at all, counts opens, creates and closes, logs the call
// and returns its result. A failing close is still forwarded, so that nothing
// real stays open.
template <typename Forward>
int32_t Intercept(IoCall call, Forward forward) {
    const Fault fault = Decide(call.slot);
    call.injected = fault != Fault::NONE;
    switch (fault) {
        case Fault::NONE: call.result = forward(call.count); break;
        case Fault::SHORT_READ: call.result = forward(call.count / 2); break;
        case Fault::TORN_WRITE:
            forward(call.count / 2);
            call.result = state.plan.status;
            break;
        case Fault::STATUS:
            if (call.slot == IO_CLOSE) forward(0);
            call.result = state.plan.status;
            break;
    }
    if (call.slot == IO_CLOSE) ++state.closes;
    if (call.slot == IO_OPEN && call.result >= 0) ++state.opens;
    if (call.slot == IO_CREATE && call.result >= 0) ++state.creates;
    state.calls.push_back(call);
    return call.result;
}

int32_t KEL_IO_CALL TestCreate(const void* name, uint32_t second, uint32_t third,
                               uint32_t fourth, uint32_t attributes) {
    const Name taken = TakeName(name);
    return Intercept({.slot = IO_CREATE, .name = taken.logged, .second = second, .third = third,
                      .fourth = fourth, .mode = attributes},
                     [&](uint32_t) {
                         return Handed(state.forward.create(taken.wide.c_str(), second, third,
                                                            fourth, attributes));
                     });
}

int32_t KEL_IO_CALL TestDelete(const void* name, uint32_t second) {
    const Name taken = TakeName(name);
    return Intercept({.slot = IO_DELETE, .name = taken.logged, .second = second},
                     [&](uint32_t) { return state.forward.remove(taken.wide.c_str(), second); });
}

int32_t KEL_IO_CALL TestOpen(const void* name, uint32_t second, uint32_t third,
                             const void* base, uint32_t mode) {
    const Name taken = TakeName(name);
    return Intercept(
        {.slot = IO_OPEN, .name = taken.logged, .second = second, .third = third,
         .base = reinterpret_cast<uintptr_t>(base), .mode = mode},
        [&](uint32_t) {
            // A narrow table's base name goes on in UTF-16, as its name does.
            std::wstring wideBase;
            if (base && state.version != KEL_IO_WIDE)
                wideBase = FromAnsi(static_cast<const char*>(base));
            const void* forwardedBase = !base || state.version == KEL_IO_WIDE
                                            ? base
                                            : static_cast<const void*>(wideBase.c_str());
            return Handed(
                state.forward.open(taken.wide.c_str(), second, third, forwardedBase, mode));
        });
}

// A call of a slot that takes a stream handle, as it is logged.
IoCall StreamCall(IoSlotBit slot, int32_t stream, uint32_t count = 0, int32_t offset = 0,
                  uint32_t origin = 0) {
    IoCall call;
    call.slot = slot;
    call.stream = stream;
    call.count = count;
    call.offset = offset;
    call.origin = origin;
    return call;
}

int32_t KEL_IO_CALL TestClose(int32_t stream) {
    return Intercept(StreamCall(IO_CLOSE, stream), [&](uint32_t) {
        const int32_t result = state.forward.close(Forwarded(stream));
        state.forwarded.erase(stream);
        return result;
    });
}

int32_t KEL_IO_CALL TestWrite(int32_t stream, const void* bytes, uint32_t count) {
    return Intercept(StreamCall(IO_WRITE, stream, count), [&](uint32_t passed) {
        return state.forward.write(Forwarded(stream), bytes, passed);
    });
}

int32_t KEL_IO_CALL TestRead(int32_t stream, void* buffer, uint32_t count) {
    return Intercept(StreamCall(IO_READ, stream, count), [&](uint32_t passed) {
        return state.forward.read(Forwarded(stream), buffer, passed);
    });
}

int32_t KEL_IO_CALL TestSeek(int32_t stream, int32_t offset, uint32_t origin) {
    return Intercept(StreamCall(IO_SEEK, stream, 0, offset, origin),
                     [&](uint32_t) { return state.forward.seek(Forwarded(stream), offset, origin); });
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
