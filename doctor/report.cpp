#include "doctor/report.h"

namespace quillane::doctor {

namespace {

void appendHexEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("\\x");
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xf]);
}

void appendIndented(std::string& out, int level, std::string_view text) {
  out.append(static_cast<size_t>(level > 0 ? level : 0) * 2, ' ');
  out.append(text);
  out.push_back('\n');
}

}  // namespace

void Report::section(std::string_view title) {
  if (!text_.empty()) {
    text_.push_back('\n');
  }
  text_.append("== ");
  text_.append(title);
  text_.push_back('\n');
}

void Report::field(std::string_view key, std::string_view value, int level) {
  std::string text(key);
  text.append(": ");
  text.append(value);
  appendIndented(text_, level, text);
}

void Report::line(std::string_view text, int level) {
  appendIndented(text_, level, text);
}

std::string printable(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\' || byte == '"') {
      out.push_back('\\');
      out.push_back(text[i]);
    } else if (byte == '\t') {
      out.append("\\t");
    } else if (byte == '\n') {
      out.append("\\n");
    } else if (byte < 0x20 || byte == 0x7f) {
      appendHexEscape(out, byte);
    } else if (byte == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // A C1 control character (CSI among them), which terminals act on in UTF-8 too.
      appendHexEscape(out, byte);
      appendHexEscape(out, static_cast<unsigned char>(text[++i]));
    } else {
      out.push_back(text[i]);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace quillane::doctor
