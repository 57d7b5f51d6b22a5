#include "platform/gtk/alert_markup.h"

#include <glib.h>
#include <pango/pango.h>

#include <string_view>
#include <vector>

namespace quillane {

namespace {

constexpr char kZeroWidthSpace[] = "\u200B";

std::string escaped(const std::string& text) {
  gchar* markup = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string out(markup);
  g_free(markup);
  return out;
}

}  // namespace

std::string withClusterBreaks(const std::string& name) {
  if (!g_utf8_validate(name.c_str(), static_cast<gssize>(name.size()), nullptr)) {
    return name;  // shownName gives valid UTF-8; anything else is left to Pango's own handling
  }
  const glong characters = g_utf8_strlen(name.c_str(), static_cast<gssize>(name.size()));
  std::vector<PangoLogAttr> attributes(static_cast<size_t>(characters) + 1);
  pango_get_log_attrs(name.c_str(), static_cast<int>(name.size()), -1, pango_language_get_default(),
                      attributes.data(), static_cast<int>(attributes.size()));
  std::string out;
  int inCluster = 0;
  const char* at = name.c_str();
  for (glong i = 0; i < characters; ++i) {
    const char* next = g_utf8_next_char(at);
    if (attributes[static_cast<size_t>(i)].is_cursor_position) {
      inCluster = 0;
    } else if (inCluster >= kMaxClusterCharacters) {
      out += kZeroWidthSpace;
      inCluster = 0;
    }
    out.append(at, next);
    ++inCluster;
    at = next;
  }
  return out;
}

std::string headingMarkup(const std::string& title) {
  return "<span weight=\"bold\" size=\"larger\" insert_hyphens=\"false\">" +
         escaped(typesetWording(title)) + "</span>";
}

std::string textMarkup(const AlertText& shown) {
  std::string out = "<span insert_hyphens=\"false\">";
  for (const AlertText::Piece& piece : shown.pieces) {
    out += piece.isName ? "<b>" + escaped(withClusterBreaks(piece.text)) + "</b>"
                        : escaped(typesetWording(piece.text));
  }
  return out + "</span>";
}

}  // namespace quillane
