// The doctor's report: plain text, one fact a line, in sections, the same from run to run for the
// same home.
//
//   Report report;
//   report.section("accounts");
//   report.field("account", mask.name(folderName));
//   report.field("tables", "3", 1);  // indented one level below the line before
//   std::fputs(report.text().c_str(), stdout);
//
// Every value that comes from outside (a name, a path, a database's text) goes through
// printable() or the masking (masking.h) before it is put in a line, so no line holds a control
// character and each fact is exactly one line.
#pragma once

#include <string>
#include <string_view>

namespace quillane::doctor {

class Report {
 public:
  // Starts a section: a blank line (but before the first) and "== title".
  void section(std::string_view title);
  // A line "key: value", indented by two spaces a level.
  void field(std::string_view key, std::string_view value, int level = 0);
  // A line of its own, indented by two spaces a level.
  void line(std::string_view text, int level = 0);

  // Everything so far, each line ended by a line feed.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// `text` between double quotes, escaped as a field of Quillane's terminal lines
// (escapedTerminalField, platform/terminal_services.h: "\" as "\\", a tab "\t", a line feed "\n",
// control characters and each byte outside a well-formed UTF-8 sequence "\xHH"), and a '"' as
// "\"". So every line is well-formed UTF-8, and undoing the escapes gives each byte back.
std::string printable(std::string_view text);

}  // namespace quillane::doctor
