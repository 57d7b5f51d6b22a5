#include "platform/terminal_services.h"

#include <initializer_list>

#include "platform/utf8.h"

namespace quillane {

namespace {

void appendHexEscape(std::string& escaped, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  escaped.append("\\x");
  escaped.push_back(kHex[byte >> 4]);
  escaped.push_back(kHex[byte & 0xf]);
}

void writeLine(std::FILE* out, std::initializer_list<std::string_view> fields) {
  std::string line;
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) {
      line.push_back('\t');
    }
    line.append(escapedTerminalField(field));
    first = false;
  }
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

class TerminalWorkspace final : public Workspace {
 public:
  explicit TerminalWorkspace(std::FILE* out) : out_(out) {}

  bool open(const FileURL& url) override {
    writeLine(out_, {"open", url.path()});
    return true;
  }

  void reveal(const std::vector<FileURL>& urls) override {
    for (const FileURL& url : urls) {
      writeLine(out_, {"reveal", url.path()});
    }
  }

 private:
  std::FILE* out_;
};

class TerminalAlertPresenter final : public AlertPresenter {
 public:
  explicit TerminalAlertPresenter(std::FILE* out) : out_(out) {}

  // Names are written as they are, escaped like the rest, so that a script reads the real title.
  void runModal(const std::string& title, const AlertText& text) override {
    writeLine(out_, {"alert", title, text.plain()});
  }

 private:
  std::FILE* out_;
};

}  // namespace

std::string escapedTerminalField(std::string_view field) {
  std::string escaped;
  escaped.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    switch (byte) {
      case '\\':
        escaped.append("\\\\");
        break;
      case '\t':
        escaped.append("\\t");
        break;
      case '\n':
        escaped.append("\\n");
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          // Any other control character (ESC, BEL, CR, ...) could drive the terminal.
          appendHexEscape(escaped, byte);
          break;
        }
        if (byte < 0x80) {
          escaped.push_back(field[i]);
          break;
        }
        size_t subpart = 0;
        const size_t length = wellFormedSequenceLength(field, i, &subpart);
        // A C1 control character (U+0080 to U+009F, CSI among them), which terminals act on in
        // UTF-8 too, and each byte of an ill-formed subpart (utf8.h), which a terminal or a reader
        // of UTF-8 would replace or reject: escaped byte by byte, so that the line is well-formed
        // UTF-8 and still gives back every byte of the name.
        const bool c1Control =
            length == 2 && byte == 0xc2 && static_cast<unsigned char>(field[i + 1]) <= 0x9f;
        const size_t escapedBytes = length == 0 ? subpart : c1Control ? 2 : 0;
        for (size_t k = 0; k < escapedBytes; ++k) {
          appendHexEscape(escaped, static_cast<unsigned char>(field[i + k]));
        }
        if (escapedBytes == 0) {
          escaped.append(field.substr(i, length));
        }
        i += (escapedBytes > 0 ? escapedBytes : length) - 1;
    }
  }
  return escaped;
}

std::unique_ptr<Workspace> makeTerminalWorkspace(std::FILE* out) {
  return std::make_unique<TerminalWorkspace>(out);
}

std::unique_ptr<AlertPresenter> makeTerminalAlertPresenter(std::FILE* out) {
  return std::make_unique<TerminalAlertPresenter>(out);
}

}  // namespace quillane
