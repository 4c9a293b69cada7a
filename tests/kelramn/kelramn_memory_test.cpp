// kelramn's sources compiled into this program, with an operator new that
// fails the Nth allocation: every call that allocates is run with the
// failure moved one allocation later each time until none was injected, and
// each failed run must report ERR_NO_MEMORY and leave the blocks' bytes,
// their existence and the streams' positions as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "kelbmp_status.h"
#include "standins/kelramn/kelramn.h"

#include "support/named_rows.h"

namespace {

// The allocation that fails, counted from Arm(); 0 when none is to fail.
long gFailAt = 0;
long gAllocations = 0;
bool gInjected = false;

void Arm(long failAt) {
    gFailAt = failAt;
    gAllocations = 0;
    gInjected = false;
}

// Ends the injection; true when an allocation was failed.
bool Disarm() {
    gFailAt = 0;
    return gInjected;
}

}  // namespace

// The replacement pair allocates with malloc and frees with free, which GCC
// takes for a mismatch once it sees both bodies.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    if (gFailAt != 0 && ++gAllocations == gFailAt) {
        gInjected = true;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    std::free(block);
}

namespace {

const KelIOFns& Wide() {
    return *RIOGetIOFuncsW();
}

// What a failed call must leave: whether the block exists, its bytes, and
// the position of the case's stream.
struct Observed {
    int32_t sizeStatus;
    std::string bytes;
    int32_t position;

    bool operator==(const Observed&) const = default;
};

Observed Observe(const std::wstring& name, int32_t stream) {
    Observed seen{};
    uint32_t size = 0;
    seen.sizeStatus = KelRamGetBlockSize(name.c_str(), &size);
    if (seen.sizeStatus == 0) {
        seen.bytes.assign(size < 0x100000 ? size : 0x100000, '\0');
        uint32_t copied = 0;
        KelRamCopyBlock(name.c_str(), 0, seen.bytes.data(), static_cast<uint32_t>(seen.bytes.size()),
                        &copied);
        seen.bytes.resize(copied);
        seen.bytes += "/size " + std::to_string(size);
    }
    seen.position = stream > 0 ? Wide().seek(stream, 0, 1) : 0;
    return seen;
}

struct FaultRow {
    const char* name;
    // Prepares the block name; returns the stream the call uses, or 0.
    std::function<int32_t(const std::wstring& name)> setUp;
    // The call under test, given the name in both forms; a status, or a
    // handle for create and open.
    std::function<int32_t(const std::wstring& name, const std::string& narrow, int32_t stream)> call;
};

class Allocation : public ::testing::TestWithParam<FaultRow> {};

TEST_P(Allocation, FailureIsNoMemoryAndChangesNothing) {
    const FaultRow& row = GetParam();
    for (long failAt = 1;; ++failAt) {
        const std::string ascii = row.name;
        const std::wstring name =
            L"mem:fault/" + std::wstring(ascii.begin(), ascii.end()) + L"/" + std::to_wstring(failAt);
        const std::string narrow(name.begin(), name.end());
        const int32_t stream = row.setUp(name);
        const Observed before = Observe(name, stream);
        Arm(failAt);
        const int32_t result = row.call(name, narrow, stream);
        const bool injected = Disarm();
        if (!injected) {
            EXPECT_GE(result, 0) << "without a failure";
            EXPECT_GT(failAt, 1) << "the call allocates nothing, so nothing was tried";
            break;
        }
        EXPECT_EQ(result, ERR_NO_MEMORY) << "allocation " << failAt;
        EXPECT_TRUE(Observe(name, stream) == before) << "allocation " << failAt;
        ASSERT_LT(failAt, 1000) << "the call never ran without a failure";
    }
}

int32_t NoStream(const std::wstring&) {
    return 0;
}

int32_t OldBytes(const std::wstring& name) {
    KelRamPutBlock(name.c_str(), "old bytes", 9);
    return 0;
}

// "old bytes" with a writable stream at position.
std::function<int32_t(const std::wstring&)> StreamAt(int32_t position) {
    return [position](const std::wstring& name) {
        OldBytes(name);
        const int32_t stream = Wide().open(name.c_str(), 0, 0, nullptr, 2);
        Wide().seek(stream, position, 0);
        return stream;
    };
}

const std::string kThreePages(3 * 64 * 1024 + 5, 'w');

INSTANTIATE_TEST_SUITE_P(
    Kelramn, Allocation,
    ::testing::Values(
        FaultRow{"create_new_block", NoStream,
                 [](const std::wstring& name, const std::string&, int32_t) {
                     return Wide().create(name.c_str(), 0, 0, 0, 0);
                 }},
        FaultRow{"create_over_a_block", OldBytes,
                 [](const std::wstring& name, const std::string&, int32_t) {
                     return Wide().create(name.c_str(), 0, 0, 0, 0);
                 }},
        FaultRow{"open", OldBytes,
                 [](const std::wstring& name, const std::string&, int32_t) {
                     return Wide().open(name.c_str(), 0, 0, nullptr, 0);
                 }},
        FaultRow{"narrow_create", NoStream,
                 [](const std::wstring&, const std::string& narrow, int32_t) {
                     return RIOGetIOFuncs()->create(narrow.c_str(), 0, 0, 0, 0);
                 }},
        FaultRow{"narrow_delete", OldBytes,
                 [](const std::wstring&, const std::string& narrow, int32_t) {
                     return RIOGetIOFuncs()->remove(narrow.c_str(), 0);
                 }},
        FaultRow{"write_growing_across_pages", StreamAt(4),
                 [](const std::wstring&, const std::string&, int32_t stream) {
                     return Wide().write(stream, kThreePages.data(),
                                         static_cast<uint32_t>(kThreePages.size()));
                 }},
        FaultRow{"write_far_past_the_end", StreamAt(0x7FFFFFF0),
                 [](const std::wstring&, const std::string&, int32_t stream) {
                     return Wide().write(stream, "far", 3);
                 }},
        FaultRow{"put_new_block", NoStream,
                 [](const std::wstring& name, const std::string&, int32_t) {
                     return KelRamPutBlock(name.c_str(), kThreePages.data(),
                                           static_cast<uint32_t>(kThreePages.size()));
                 }},
        FaultRow{"put_over_a_block", StreamAt(4),
                 [](const std::wstring& name, const std::string&, int32_t) {
                     return KelRamPutBlock(name.c_str(), kThreePages.data(),
                                           static_cast<uint32_t>(kThreePages.size()));
                 }}),
    RowName<FaultRow>);

}  // namespace
