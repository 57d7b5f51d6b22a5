#include "platform/linux/alert_message.h"

#include <charconv>

namespace quillane {

namespace {

constexpr std::string_view kInformation = "information";

void appendField(std::string& out, char letter, std::string_view bytes) {
  out.push_back(letter);
  out.append(std::to_string(bytes.size()));
  out.push_back(':');
  out.append(bytes);
}

// Takes one field off the front of `rest`: its letter and bytes. Nothing when none can be read.
std::optional<std::pair<char, std::string_view>> takeField(std::string_view& rest) {
  if (rest.size() < 3) {
    return std::nullopt;
  }
  const char letter = rest.front();
  const std::string_view afterLetter = rest.substr(1);
  const std::string_view::size_type colon = afterLetter.find(':');
  if (colon == 0 || colon == std::string_view::npos) {
    return std::nullopt;
  }
  size_t length = 0;
  const char* first = afterLetter.data();
  const char* last = first + colon;
  const auto [end, error] = std::from_chars(first, last, length);
  if (error != std::errc() || end != last) {
    return std::nullopt;
  }
  const std::string_view body = afterLetter.substr(colon + 1);
  if (length > body.size()) {
    return std::nullopt;
  }
  rest = body.substr(length);
  return std::pair{letter, body.substr(0, length)};
}

}  // namespace

std::string encodedAlertMessage(const AlertMessage& message) {
  std::string out;
  appendField(out, 't', message.title);
  for (const AlertText::Piece& piece : message.text.pieces) {
    appendField(out, piece.isName ? 'n' : 'w', piece.text);
  }
  if (!message.activationToken.empty()) {
    appendField(out, 'a', message.activationToken);
  }
  if (message.text.kind == AlertKind::information) {
    appendField(out, 'k', kInformation);
  }
  return out;
}

std::optional<AlertMessage> decodedAlertMessage(std::string_view bytes) {
  AlertMessage message;
  bool titled = false;
  bool tokenSeen = false;
  bool kindSeen = false;
  while (!bytes.empty()) {
    const auto field = takeField(bytes);
    if (!field) {
      return std::nullopt;
    }
    const auto& [letter, body] = *field;
    if ((letter == 't') == titled) {
      return std::nullopt;  // the title comes first, and only once
    }
    switch (letter) {
      case 't':
        message.title = body;
        titled = true;
        break;
      case 'w':
        message.text.appendWording(std::string(body));
        break;
      case 'n':
        message.text.appendName(std::string(body));
        break;
      case 'a':
        if (tokenSeen) {
          return std::nullopt;
        }
        message.activationToken = body;
        tokenSeen = true;
        break;
      case 'k':
        if (kindSeen || body != kInformation) {
          return std::nullopt;
        }
        message.text.kind = AlertKind::information;
        kindSeen = true;
        break;
      default:
        return std::nullopt;
    }
  }
  if (!titled) {
    return std::nullopt;
  }
  return message;
}

}  // namespace quillane
