#include "library/TextKeySort.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "library/TextOrder.h"

namespace {

struct SortKey {
  std::uint64_t head;     // first eight folded bytes, most significant first, 0 after the end
  std::uint32_t number;   // which text
  bool longer;            // the text goes on past its eighth byte
};

SortKey makeKey(const char* text, std::size_t width, std::uint32_t number) {
  SortKey key{0, number, false};
  std::size_t i = 0;
  for (; i < width && i < 8 && text[i] != '\0'; ++i)
    key.head |= std::uint64_t{foldAscii(static_cast<unsigned char>(text[i]))} << (56 - 8 * i);
  key.longer = i == 8 && width > 8 && text[8] != '\0';
  return key;
}

}  // namespace

std::vector<std::uint32_t> sortedOrder(const char* base, std::size_t stride, std::size_t width,
                                       std::size_t count) {
  std::vector<SortKey> keys(count);
  for (std::size_t i = 0; i < count; ++i)
    keys[i] = makeKey(base + i * stride, width, static_cast<std::uint32_t>(i));
  const std::size_t restWidth = width > 8 ? width - 8 : 0;
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.head != b.head) return a.head < b.head;
    if (!a.longer || !b.longer) return !a.longer && b.longer;
    return textCompare(std::string_view(base + a.number * stride + 8, restWidth),
                       std::string_view(base + b.number * stride + 8, restWidth)) < 0;
  });
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].number;
  return order;
}
