#include "platform/desktop_terminal.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>

namespace quillane {
namespace {

// Captures what a backend writes, through a real FILE*.
class CapturedStream {
 public:
  CapturedStream() : stream_(open_memstream(&buffer_, &size_)) {}
  ~CapturedStream() {
    std::fclose(stream_);
    std::free(buffer_);
  }
  std::FILE* stream() { return stream_; }
  std::string text() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* stream_;
};

TEST(TerminalBackendTest, EachActionIsOneEscapedLine) {
  CapturedStream out;
  const auto workspace = makeTerminalWorkspace(out.stream());
  const auto alerts = makeTerminalAlertPresenter(out.stream());
  EXPECT_TRUE(workspace->openURL(FileURL("/a/My Drive", true)));
  workspace->activateFileViewerSelectingURLs({FileURL("/a/tab\there/new\nline\\x")});
  alerts->runModal("Titre", "Ligne 1\n\nLigne 2");
  EXPECT_EQ(out.text(),
            "open\t/a/My Drive\n"
            "reveal\t/a/tab\\there/new\\nline\\\\x\n"
            "alert\tTitre\tLigne 1\\n\\nLigne 2\n");
}

}  // namespace
}  // namespace quillane
