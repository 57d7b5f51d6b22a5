#include "platform/gtk/alert_markup.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration, once loaded for the layouts here, to the end of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace quillane {
namespace {

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// One cluster of 120 Hangul leading consonants stood as one glyph twice the screen's width.
TEST(AlertMarkupTest, OnlyClustersLongerThanTheBoundAreBroken) {
  const std::string jamo = "\u1100";
  const std::string zwsp = "\u200B";
  EXPECT_EQ(withClusterBreaks(repeated(jamo, 40)),
            repeated(jamo, 16) + zwsp + repeated(jamo, 16) + zwsp + repeated(jamo, 8));
  static const char* const untouched[] = {
      "Rapport 2026", "e\u0301t\u00E9",
      "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",  // a family, one cluster of 7
      "\u1100\u1161\u11A8 \uD55C",                                   // Hangul syllables
  };
  for (const char* name : untouched) {
    EXPECT_EQ(withClusterBreaks(name), name) << name;
  }
}

TEST(AlertMarkupTest, NamesAreBoldAndEverythingIsEscaped) {
  const AlertText shown = AlertText("Vu <b> : ").appendName("a&b<i>").appendWording(" / ");
  EXPECT_EQ(textMarkup(shown),
            "<span insert_hyphens=\"false\">Vu &lt;b&gt;\u00A0: <b>a&amp;b&lt;i&gt;</b> / </span>");
  EXPECT_EQ(headingMarkup("Titre <x>"),
            "<span weight=\"bold\" size=\"larger\" insert_hyphens=\"false\">Titre "
            "&lt;x&gt;</span>");
}

// Pango draws "-" where it breaks a line inside a word, a character that the title lacks: laid
// out as the dialog lays it out, each line draws one glyph for each character, no more.
TEST(AlertMarkupTest, ALineBrokenInsideANameDrawsNoHyphen) {
  PangoFontMap* fonts = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(fonts);
  PangoLayout* layout = pango_layout_new(context);
  const AlertText shown = AlertText("Chemin cherché : ").appendName(repeated("Rapportannuel", 20));
  for (const std::string& markup : {textMarkup(shown), headingMarkup(repeated("Rapport", 40))}) {
    pango_layout_set_markup(layout, markup.c_str(), -1);
    pango_layout_set_width(layout, 300 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    ASSERT_GT(pango_layout_get_line_count(layout), 2);
    for (GSList* lines = pango_layout_get_lines_readonly(layout); lines; lines = lines->next) {
      for (GSList* runs = static_cast<PangoLayoutLine*>(lines->data)->runs; runs;
           runs = runs->next) {
        const auto* run = static_cast<PangoGlyphItem*>(runs->data);
        EXPECT_EQ(run->glyphs->num_glyphs, run->item->num_chars);
      }
    }
  }
  g_object_unref(layout);
  g_object_unref(context);
  // Releases the font map and the fonts it loaded, which it would keep to the process's end.
  pango_cairo_font_map_set_default(nullptr);
}

}  // namespace
}  // namespace quillane
