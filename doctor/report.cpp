#include "doctor/report.h"

#include "platform/terminal_services.h"

namespace quillane::doctor {

namespace {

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
  // The terminal lines' escaping (platform/terminal_services.h), and a quote escaped too.
  std::string out = "\"";
  for (const char c : escapedTerminalField(text)) {
    if (c == '"') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace quillane::doctor
