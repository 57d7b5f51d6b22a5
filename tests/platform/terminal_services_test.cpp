#include "platform/terminal_services.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>

#include "platform/unicode.h"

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
  EXPECT_TRUE(workspace->open(FileURL("/a/My Drive", true)));
  workspace->reveal({FileURL("/a/tab\there/new\nline\\x")});
  alerts->runModal("Titre", "Ligne 1\n\nLigne 2");
  EXPECT_EQ(out.text(),
            "open\t/a/My Drive\n"
            "reveal\t/a/tab\\there/new\\nline\\\\x\n"
            "alert\tTitre\tLigne 1\\n\\nLigne 2\n");
}

// Every C0 control character and DEL becomes \xHH, and each byte of a C1 control character, so
// that no name can retitle or clear the terminal or start a line of its own, and each byte outside
// a well-formed UTF-8 sequence, so that the line is UTF-8; everything else, UTF-8 and its bidi
// controls included, stays as it is, so that a script sees the real title.
TEST(TerminalBackendTest, ControlCharactersAreWrittenAsHexEscapes) {
  static const struct {
    std::string field;
    std::string written;
  } cases[] = {
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x1f", "\\x01\\x1f"},
      {"\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
      {"fake\rreveal\t/etc/shadow", "fake\\x0dreveal\\t/etc/shadow"},
      {"\x0b\x0c\x7f", "\\x0b\\x0c\\x7f"},
      {"\\x41", "\\\\x41"},  // a backslash of the name stays distinguishable from an escape
      {"\u009b2J\u0085", "\\xc2\\x9b2J\\xc2\\x85"},                      // C1 controls: CSI, NEL
      {"\u00a0\u00e9\u20ac\U0001F600", "\u00a0\u00e9\u20ac\U0001F600"},  // UTF-8 stays
      // Each byte outside a well-formed sequence, whatever the sequence it starts or cuts short.
      {" ~\x80\xff", " ~\\x80\\xff"},
      {"\u00e9\xc2", "\u00e9\\xc2"},
      {"\xe2\x82x\xf0\x9f\x98", "\\xe2\\x82x\\xf0\\x9f\\x98"},
      {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
       "\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},  // overlong, surrogate, past U+10FFFF

      {"Rapport \u202efdp.exe", "Rapport \u202efdp.exe"},
  };
  for (const auto& c : cases) {
    CapturedStream out;
    const auto workspace = makeTerminalWorkspace(out.stream());
    workspace->reveal({FileURL("/d/" + c.field)});
    EXPECT_EQ(out.text(), "reveal\t/d/" + c.written + "\n") << c.written;
    EXPECT_TRUE(isWellFormedUTF8(out.text())) << c.written;
  }
}

TEST(TerminalBackendTest, AnAlertWritesItsNamesAsTheyAreBesideItsWording) {
  CapturedStream out;
  const auto alerts = makeTerminalAlertPresenter(out.stream());
  alerts->runModal("Titre", AlertText("Chemin : ").appendName("a\nb\x1b").appendWording(" / "));
  EXPECT_EQ(out.text(), "alert\tTitre\tChemin : a\\nb\\x1b / \n");
}

}  // namespace
}  // namespace quillane
