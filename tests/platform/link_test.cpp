#include "platform/link.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(LinkTest, SchemeIsReadOffTheText) {
  struct Case {
    const char* link;
    std::optional<std::string> scheme;
  } cases[] = {
      {"tessaline://open?id=A", "tessaline"},
      {"TessaLine:open", "TessaLine"},
      {"tessaline://open?id=a b", "tessaline"},  // not splittable, still has a scheme
      {"x-y.z+w:rest", "x-y.z+w"},
      {"/just/a/path", std::nullopt},
      {"://no-scheme", std::nullopt},
      {"1abc:x", std::nullopt},
      {"", std::nullopt},
      {"a_b:x", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linkScheme(c.link), c.scheme) << c.link;
  }
}

TEST(LinkTest, QueryItemsKeepOrderAndTellAbsentFromEmptyValues) {
  const auto components = linkComponents("tessaline://open/p?id&id=&x=1&id=B&&y=a=b#frag");
  ASSERT_TRUE(components.has_value());
  ASSERT_TRUE(components->queryItems.has_value());
  const std::vector<QueryItem> expected = {{"id", std::nullopt}, {"id", ""},         {"x", "1"},
                                           {"id", "B"},          {"", std::nullopt}, {"y", "a=b"}};
  EXPECT_EQ(*components->queryItems, expected);
}

TEST(LinkTest, DecodesEscapesWithLengthKept) {
  const auto components = linkComponents("tessaline://open?id=a%00b&n%61me=%41+%2B");
  ASSERT_TRUE(components && components->queryItems);
  const std::vector<QueryItem> expected = {{"id", std::string("a\0b", 3)}, {"name", "A++"}};
  EXPECT_EQ(*components->queryItems, expected);
}

TEST(LinkTest, NoQueryAndUnsplittableLinks) {
  const auto noQuery = linkComponents("tessaline://open#id=A");
  ASSERT_TRUE(noQuery.has_value());
  EXPECT_FALSE(noQuery->queryItems.has_value());

  const auto emptyQuery = linkComponents("tessaline://open?");
  ASSERT_TRUE(emptyQuery && emptyQuery->queryItems);
  EXPECT_TRUE(emptyQuery->queryItems->empty());

  for (const char* bad : {"tessaline://open?id=a b", "tessaline://open?id=%ZZ",
                          "tessaline://open?id=\xC3\xA9", "not a link"}) {
    EXPECT_FALSE(linkComponents(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace quillane
