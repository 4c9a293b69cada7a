// The failure knobs of the test wininet.dll, each read at every call: a
// session refused by kind, online opens refused, reads that fail from the
// (N+1)th call on with the count kept across unloads and restarted by a new
// value, and combinations refused.
#include <string>

#include "support/named_rows.h"
#include "wininet/tests/inet_fixture.h"

namespace {

using ::testing::ValuesIn;

// The two flags are independent: each says whether that kind of session must be refused while the
// variable holds value.
struct SessionKnobRow {
    const char* name;
    const wchar_t* value;
    bool onlineFails;
    bool offlineFails;
};

// The any_case row shows that the word is matched without regard to case. An unknown word and an
// empty value refuse neither kind, so a misspelt knob leaves sessions working.
const SessionKnobRow kSessionKnobs[] = {
    {"offline", L"offline", false, true},
    {"online", L"online", true, false},
    {"all", L"all", true, true},
    {"any_case", L"OffLine", false, true},
    {"unknown_word", L"none", false, false},
    {"empty", L"", false, false},
};

class SessionKnob : public InetTest, public ::testing::WithParamInterface<SessionKnobRow> {};

TEST_P(SessionKnob, RefusesTheSessionsItNames) {
    const SessionKnobRow& row = GetParam();
    SetVariable(L"KELBMP_INET_FAIL_SESSION", row.value);
    // Both kinds are tried under the same value, so a row also proves that the kind it does not
    // name still opens. In the online row the first pass leaves an error behind, and the 0
    // expected of the second pass shows that a successful open clears it.
    for (const bool offline : {false, true}) {
        const bool fails = offline ? row.offlineFails : row.onlineFails;
        HINTERNET session = Session(offline);
        EXPECT_EQ(session == nullptr, fails) << (offline ? "offline" : "online");
        EXPECT_EQ(GetLastError(), fails ? testinet::kErrorInternalError : 0u);
    }
    // The same loaded module is used here. A value remembered from an earlier call would keep
    // refusing offline sessions in the offline, any_case and all rows.
    ClearVariable(L"KELBMP_INET_FAIL_SESSION");
    EXPECT_NE(Session(true), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Knobs, SessionKnob, ValuesIn(kSessionKnobs), RowName<SessionKnobRow>);

TEST_F(InetTest, OnlineOpenKnobRefusesOnlineOpensOnly) {
    Serve(L"http\\h\\a.bmp", "bytes");
    // This has to run before the knob is set: it fills the cache that the offline check at the end
    // reads from.
    Download(L"http://h/a.bmp");
    HINTERNET online = Session(false);
    // None of these three values turns the knob on, not even a word that looks like consent; L"1"
    // below does.
    for (const wchar_t* ignored : {L"0", L"yes", L""}) {
        SetVariable(L"KELBMP_INET_FAIL_ONLINE_OPEN", ignored);
        HINTERNET url = OpenUrl(online, L"http://h/a.bmp");
        EXPECT_NE(url, nullptr);
        inet.close(url);
    }
    SetVariable(L"KELBMP_INET_FAIL_ONLINE_OPEN", L"1");
    EXPECT_EQ(OpenUrl(online, L"http://h/a.bmp"), nullptr);
    EXPECT_EQ(GetLastError(), testinet::kErrorCannotConnect);
    EXPECT_EQ(OpenUrl(online, L"http://h/a.bmp?q"), nullptr);  // the form is checked first
    EXPECT_EQ(GetLastError(), testinet::kErrorInvalidUrl);
    // The knob is still L"1" here. The offline session is served from the cache, so a refusal of
    // online opens must not reach it.
    EXPECT_EQ(OfflineContent(L"http://h/a.bmp"), "bytes");
}

// The result of one read of a byte: "ok", "end" or "error N".
std::string ReadOne(const InetCalls& inet, HINTERNET url) {
    char byte;
    // A one-byte read can never report 99, so the 0 checked after a failure must have been written
    // by the call itself.
    uint32_t read = 99;
    if (!inet.read(url, &byte, 1, &read)) {
        EXPECT_EQ(read, 0u);
        return "error " + std::to_string(GetLastError());
    }
    // A read that succeeds with no bytes is how the end of the data is reported.
    return read == 1 ? "ok" : "end";
}

const std::string kAborted = "error " + std::to_string(testinet::kErrorConnectionAborted);

class ReadKnob : public InetTest {
protected:
    // Opened before a test sets the knob, so the open plays no part in the count. Neither this
    // handle nor its session is closed here; the reset in TearDown does that.
    HINTERNET url = nullptr;
    void SetUp() override {
        // The base must run first: it creates the root that Serve writes to and looks up the calls
        // that OpenUrl needs.
        InetTest::SetUp();
        // A hundred bytes outlast the single-byte reads of each test below, so an "end" cannot be
        // mistaken for an effect of the knob.
        Serve(L"http\\h\\a.bmp", std::string(100, 'x'));
        url = OpenUrl(Session(false), L"http://h/a.bmp");
        ASSERT_NE(url, nullptr);
    }
};

TEST_F(ReadKnob, ZeroFailsTheFirstReadAndEveryOneAfter) {
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"0");
    EXPECT_EQ(ReadOne(inet, url), kAborted);
    EXPECT_EQ(ReadOne(inet, url), kAborted);
}

TEST_F(ReadKnob, NFailsTheReadAfterNAndLeavesThePositionWhereItWas) {
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"2");
    EXPECT_EQ(ReadOne(inet, url), "ok");
    EXPECT_EQ(ReadOne(inet, url), "ok");
    EXPECT_EQ(ReadOne(inet, url), kAborted);
    EXPECT_EQ(ReadOne(inet, url), kAborted);
    ClearVariable(L"KELBMP_INET_FAIL_READ_AFTER");
    // Moving by 0 from the current position just reports it. Two good reads of one byte give 2, so
    // the two aborted reads consumed nothing.
    EXPECT_EQ(inet.seek(url, 0, nullptr, FILE_CURRENT, 0), 2u);
    EXPECT_EQ(ReadOne(inet, url), "ok");
}

TEST_F(ReadKnob, ANewValueRestartsTheCount) {
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"2");
    EXPECT_EQ(ReadOne(inet, url), "ok");
    EXPECT_EQ(ReadOne(inet, url), "ok");
    // The value 2 is already used up by two reads. If the count went on, the next read would be
    // the third and fail under a limit of 1; it succeeds, so counting began again.
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"1");
    EXPECT_EQ(ReadOne(inet, url), "ok");
    EXPECT_EQ(ReadOne(inet, url), kAborted);
    // The same number written otherwise is another value.
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"01");
    EXPECT_EQ(ReadOne(inet, url), "ok");
    EXPECT_EQ(ReadOne(inet, url), kAborted);
    // Clearing it and setting it again starts again too.
    ClearVariable(L"KELBMP_INET_FAIL_READ_AFTER");
    // This read happens while the variable is absent, so a call sees a change between two equal
    // values. The limit of "01" was exhausted before, and the read allowed after setting it again
    // shows a fresh count.
    EXPECT_EQ(ReadOne(inet, url), "ok");
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"01");
    EXPECT_EQ(ReadOne(inet, url), "ok");
    EXPECT_EQ(ReadOne(inet, url), kAborted);
}

TEST_F(ReadKnob, ValuesThatAreNotACountFailNothing) {
    // Signs, blanks, letters and numbers beyond 32 bits are not taken as a count; 4294967296 is
    // one more than fits.
    for (const wchar_t* value : {L"", L"x", L"-1", L"1 ", L"+1", L"4294967296", L"99999999999"}) {
        SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", value);
        EXPECT_EQ(ReadOne(inet, url), "ok");
    }
    // The largest 32-bit value. Forming N + 1 in 32 bits would wrap to 0 and make this read fail.
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"4294967295");
    EXPECT_EQ(ReadOne(inet, url), "ok");
}

TEST_F(ReadKnob, RefusedCallsAreNotCounted) {
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"1");
    char byte;
    uint32_t read = 0;
    // With one read allowed, counting either refused call, the null handle or the null count
    // pointer, would turn the "ok" below into an abort.
    EXPECT_FALSE(inet.read(nullptr, &byte, 1, &read));
    EXPECT_FALSE(inet.read(url, &byte, 1, nullptr));
    EXPECT_EQ(ReadOne(inet, url), "ok");
    EXPECT_EQ(ReadOne(inet, url), kAborted);
}

TEST_F(ReadKnob, TheCountGoesOnAcrossAnUnload) {
    SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"2");
    EXPECT_EQ(ReadOne(inet, url), "ok");
    Reload();
    // The old handle is unknown to the new load, so the URL is opened again. One read before the
    // unload and one after make the 2 allowed, and the third fails.
    HINTERNET again = OpenUrl(Session(false), L"http://h/a.bmp");
    EXPECT_EQ(ReadOne(inet, again), "ok");
    EXPECT_EQ(ReadOne(inet, again), kAborted);
}

TEST_F(InetTest, CombineKnobRefusesEveryCombination) {
    wchar_t buffer[64];
    uint32_t length = 64;
    SetVariable(L"KELBMP_INET_FAIL_COMBINE", L"1");
    EXPECT_FALSE(inet.combine(L"http://h/", L"x.bmp", buffer, &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    // A refusal leaves the length at the buffer's 64 characters, which is why the second call can
    // reuse the variable without setting it again.
    EXPECT_EQ(length, 64u);
    SetVariable(L"KELBMP_INET_FAIL_COMBINE", L"0");
    EXPECT_TRUE(inet.combine(L"http://h/", L"x.bmp", buffer, &length, 0));
    EXPECT_STREQ(buffer, L"http://h/x.bmp");
}

}  // namespace
