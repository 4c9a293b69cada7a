// The call log of the test wininet.dll: the exact lines of the driver's call
// pattern for a resource not yet cached, the escaping of text values and
// null pointers, and a log that goes on across an unload with its numbering.
#include <string>
#include <vector>

#include "wininet/tests/inet_fixture.h"

namespace {

// Turns each log line into "function|name=value|..." for easy comparison. A null value becomes the
// bare name, so "|high" is a null pointer while "|base=" is an empty string.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (const LogLine& line : ParseLog(text)) {
        std::string joined = line.function;
        for (const auto& [name, value] : line.fields)
            joined += "|" + name + (value == "<null>" ? "" : "=" + value);
        lines.push_back(joined);
    }
    return lines;
}

TEST_F(InetTest, LogsTheDriversCallPatternLineByLine) {
    // 40000 bytes need reads of 32000, 8000 and 0 bytes; the expected lines show cached=1 at the
    // empty third read alone.
    Serve(L"http\\h\\d\\a.bmp", std::string(40000, 'x'));
    wchar_t combined[1024];
    uint32_t length = 1023;
    ASSERT_TRUE(inet.combine(L"http://h/d/", L"a.bmp", combined, &length, 0));
    // This session stays open through the whole pattern, so S1 is the first handle opened and the
    // last one closed.
    HINTERNET offline = Session(true);
    // The miss is logged with result=0 and takes no number: the next session is S2. Sessions and
    // URL handles share one count, which gives S1, S2, U3 and U4.
    EXPECT_EQ(OpenUrl(offline, combined), nullptr);
    HINTERNET online = Session(false);
    HINTERNET download = OpenUrl(online, combined);
    ReadToEnd(download);
    inet.close(download);
    inet.close(online);
    // The same session that missed before now finds the copy, so the cache must be looked up anew
    // at each open.
    HINTERNET url = OpenUrl(offline, combined);
    // Moving by 0 from the end returns the size, 40000; the next call returns to 0 before the
    // header-sized read that follows.
    inet.seek(url, 0, nullptr, FILE_END, 0);
    inet.seek(url, 0, nullptr, FILE_BEGIN, 0);
    char buffer[14];
    uint32_t read = 0;
    inet.read(url, buffer, sizeof buffer, &read);
    inet.close(url);
    inet.close(offline);

    const std::vector<std::string> expected = {
        "InternetCombineUrlW|base=http://h/d/|relative=a.bmp|length=1023|flags=0x00000000"
        "|combined=http://h/d/a.bmp|out=16|result=1|error=0",
        "InternetOpenW|agent=KelFile|access=0|flags=0x01000000|result=S1|error=0",
        "InternetOpenUrlW|session=S1|url=http://h/d/a.bmp|flags=0x00000000|result=0|error=2",
        "InternetOpenW|agent=KelFile|access=0|flags=0x00000000|result=S2|error=0",
        "InternetOpenUrlW|session=S2|url=http://h/d/a.bmp|flags=0x00000000|result=U3|error=0",
        "InternetReadFile|handle=U3|count=32000|read=32000|position=32000|cached=0|result=1|error=0",
        "InternetReadFile|handle=U3|count=32000|read=8000|position=40000|cached=0|result=1|error=0",
        "InternetReadFile|handle=U3|count=32000|read=0|position=40000|cached=1|result=1|error=0",
        "InternetCloseHandle|handle=U3|result=1|error=0",
        "InternetCloseHandle|handle=S2|result=1|error=0",
        "InternetOpenUrlW|session=S1|url=http://h/d/a.bmp|flags=0x00000000|result=U4|error=0",
        "InternetSetFilePointer|handle=U4|distance=0|high|method=2|result=40000|error=0",
        "InternetSetFilePointer|handle=U4|distance=0|high|method=0|result=0|error=0",
        "InternetReadFile|handle=U4|count=14|read=14|position=14|cached=0|result=1|error=0",
        "InternetCloseHandle|handle=U4|result=1|error=0",
        "InternetCloseHandle|handle=S1|result=1|error=0",
    };
    EXPECT_EQ(Lines(ReadWholeFile(logFile)), expected);
    const std::string text = ReadWholeFile(logFile);
    // Lines works on parsed fields and hides the separators, so one line is also compared raw,
    // with its tabs and its closing newline.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "InternetCombineUrlW\tbase=http://h/d/\trelative=a.bmp\tlength=1023"
              "\tflags=0x00000000\tcombined=http://h/d/a.bmp\tout=16\tresult=1\terror=0\n");
}

TEST_F(InetTest, LogEscapesControlCharactersAndPercentAndMarksNullPointers) {
    // The tab becomes %09, the percent sign %25 and the newline %0A, while the accented letter
    // stays as its UTF-8 bytes C3 A9. Escaping the percent sign keeps a literal "%09" in a text
    // distinct from a tab.
    inet.openSession(L"tab\there%\nnew\u00e9", 0, nullptr, nullptr, 0);
    // The null agent is logged as a bare name, and access 7 fails with 87
    // (ERROR_INVALID_PARAMETER).
    inet.openSession(nullptr, 7, nullptr, nullptr, 0xFFFFFFFF);
    int32_t high = 0;
    // The log says that the high pointer is set but not what it points to. The distance is printed
    // signed, as -5, and the failed result unsigned, as 4294967295.
    inet.seek(nullptr, -5, &high, 1, 0);
    // Even with a null count pointer the line carries read=0, as the number does not come from the
    // caller's variable.
    inet.read(nullptr, nullptr, 3, nullptr);
    uint32_t length = 0;
    // Here the length pointer is valid and holds 0, so length=0 and out=0 are logged; in the next
    // call the pointer is null and both fields are bare.
    inet.combine(L"", nullptr, nullptr, &length, 0);
    inet.combine(L"", L"x", nullptr, nullptr, 0);
    const std::vector<std::string> expected = {
        "InternetOpenW|agent=tab%09here%25%0Anew\xC3\xA9|access=0|flags=0x00000000|result=S1"
        "|error=0",
        "InternetOpenW|agent|access=7|flags=0xFFFFFFFF|result=0|error=87",
        "InternetSetFilePointer|handle=0|distance=-5|high=set|method=1|result=4294967295|error=6",
        "InternetReadFile|handle=0|count=3|read=0|position=0|cached=0|result=0|error=6",
        "InternetCombineUrlW|base=|relative|length=0|flags=0x00000000|combined|out=0|result=0"
        "|error=87",
        "InternetCombineUrlW|base=|relative=x|length|flags=0x00000000|combined|out|result=0"
        "|error=87",
    };
    EXPECT_EQ(Lines(ReadWholeFile(logFile)), expected);
}

TEST_F(InetTest, LogGoesOnAcrossAnUnloadWithTheNumbering) {
    HINTERNET first = Session(false);
    inet.close(first);
    Reload();
    // The address of a local variable stands for a handle the library did not give out: it is
    // logged as "unknown" and refused with error 6.
    int notAHandle = 0;
    inet.close(&notAHandle);
    // Must become S2 although the library was loaded anew: the last number is kept in the
    // process's counters, and one kept in the library would start again at S1.
    Session(true);
    const std::vector<std::string> expected = {
        "InternetOpenW|agent=KelFile|access=0|flags=0x00000000|result=S1|error=0",
        "InternetCloseHandle|handle=S1|result=1|error=0",
        "InternetCloseHandle|handle=unknown|result=0|error=6",
        "InternetOpenW|agent=KelFile|access=0|flags=0x01000000|result=S2|error=0",
    };
    EXPECT_EQ(Lines(ReadWholeFile(logFile)), expected);
}

TEST_F(InetTest, NoLogWithoutTheVariable) {
    ClearVariable(L"KELBMP_INET_LOG");
    // Two calls that would otherwise each write a line; afterwards the file must not exist at all,
    // not even empty.
    inet.close(Session(false));
    EXPECT_EQ(GetFileAttributesW(logFile.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
