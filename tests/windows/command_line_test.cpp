#include "platform/windows/command_line.h"

#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <string>
#include <vector>

namespace quillane::windows {
namespace {

TEST(CommandLineTest, LinksComeOffTheRawLineByteForByte) {
  struct Case {
    const char* name;
    std::wstring line;
    std::vector<std::string> links;
  } cases[] = {
      {"registered form",
       LR"("C:\Program Files\Q\quillane.exe" "tessaline://open?id=A")",
       {"tessaline://open?id=A"}},
      {"quote inside",
       LR"("C:\Q\quillane.exe" "tessaline://open?id=a"b")",
       {"tessaline://open?id=a\"b"}},
      {"quote, space and escapes inside",
       LR"("C:\Q\quillane.exe" "tessaline://open?id=a" b%20c%22d")",
       {"tessaline://open?id=a\" b%20c%22d"}},
      {"backslashes before the quote stay",
       LR"("C:\Q\quillane.exe" "tessaline://x\\"y")",
       {"tessaline://x\\\\\"y"}},
      {"several links in order",
       LR"(quillane.exe "tessaline://open?id=A" "tessaline://open?id=B")",
       {"tessaline://open?id=A", "tessaline://open?id=B"}},
      {"unquoted links",
       L"quillane.exe tessaline://open?id=A\ttessaline://open?id=B  ",
       {"tessaline://open?id=A", "tessaline://open?id=B"}},
      {"no link", LR"("C:\Program Files\Q\quillane.exe")", {}},
      {"no link, blanks after", L"quillane.exe   ", {}},
      {"empty link", LR"("C:\Q\quillane.exe" "")", {""}},
      {"two quotes inside",
       LR"("C:\Q\quillane.exe" "tessaline://open?id=a""b")",
       {"tessaline://open?id=a\"\"b"}},
      {"two quotes at the end",
       LR"("C:\Q\quillane.exe" "tessaline://open?id=a""")",
       {"tessaline://open?id=a\"\""}},
      {"unclosed quote runs to the end",
       LR"(q.exe "tessaline://open?id=A)",
       {"tessaline://open?id=A"}},
      {"non-ASCII as UTF-8",
       L"q.exe \"tessaline://open?id=\u00e9\"",
       {"tessaline://open?id=\xC3\xA9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linksFromCommandLine(c.line), c.links) << c.name;
  }
}

// What the usual splitting would have given for the registered form with a quote inside: the
// reason the links are read off the raw line.
TEST(CommandLineTest, TheUsualSplittingLosesAQuotedLinksQuote) {
  const std::wstring line = LR"("C:\Q\quillane.exe" "tessaline://open?id=a" b")";
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(arguments, nullptr);
  std::vector<std::wstring> split(arguments + 1, arguments + count);
  LocalFree(arguments);
  EXPECT_NE(split, std::vector<std::wstring>{L"tessaline://open?id=a\" b"});
  EXPECT_EQ(linksFromCommandLine(line), std::vector<std::string>{"tessaline://open?id=a\" b"});
}

}  // namespace
}  // namespace quillane::windows
