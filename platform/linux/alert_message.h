// What Quillane hands its alert program (platform/gtk/alert_program.cpp) on the alert program's
// standard input: the alert's title, its informative text in pieces, and the launch's activation
// token. Going through a stream rather than the command line, a text of any length reaches the
// alert program (one argument holds at most 128 KiB).
//
// The message is a sequence of fields, each one letter, its length in bytes in decimal, ":" and
// that many bytes, which may be any bytes at all:
//
//   t  the title, exactly once, first
//   w  a piece of the application's own wording
//   n  a name from elsewhere (a Drive title)
//   a  the activation token, at most once
//   k  the alert's kind, at most once: "information"; without it, a warning
//
// For example "t5:Titrew3:Vu n2:A/" is the title "Titre" and the text "Vu " followed by the name
// "A/", a warning.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop_services.h"

namespace quillane {

// The longest message the alert program reads: far above what an alert holds (the launcher sends
// the text as the dialog shows it, a few KiB), so that a message without end cannot fill the
// alert program's memory.
inline constexpr size_t kMaxAlertMessageBytes = 4 * 1024 * 1024;

struct AlertMessage {
  std::string title;
  AlertText text;
  std::string activationToken;  // "" for none
  bool operator==(const AlertMessage&) const = default;
};

// `message` in the form above (the text's kind included). An empty token is left out.
std::string encodedAlertMessage(const AlertMessage& message);

// The message that `bytes` holds, or nothing when it is not exactly one message of the form above
// (no title first, a second title, token or kind, an unknown letter or kind, a bad or overlong
// length, bytes left over).
std::optional<AlertMessage> decodedAlertMessage(std::string_view bytes);

}  // namespace quillane
