// The row of child nodes manages its block by hand; these checks run under the address sanitizer too.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "evaluador/CompiledForm.h"

namespace corvane {
namespace {

CompiledNode NumberNode(int n) {
  CompiledNode node;
  node.value = Value(n);
  node.name = "A NAME LONGER THAN THE SHORT-STRING BUFFER " + std::to_string(n);  // a heap block of its own
  return node;
}

std::vector<int> Numbers(const NodeRow& row) {
  std::vector<int> numbers;
  for (const CompiledNode& node : row) numbers.push_back(static_cast<int>(node.value.Number()));
  return numbers;
}

TEST(NodeRow, GrowsErasesCopiesAndShrinksKeepingItsNodes) {
  NodeRow row;
  for (int i = 0; i < 10; ++i) row.push_back(NumberNode(i));  // regrows from 1 to 16
  row[3].children.push_back(NumberNode(30));
  row.erase(0);
  row.erase(4);
  row.erase(row.size() - 1);
  EXPECT_EQ(Numbers(row), (std::vector<int>{1, 2, 3, 4, 6, 7, 8}));
  EXPECT_EQ(Numbers(row[2].children), std::vector<int>{30});

  NodeRow copy = row;  // deep: the copy's nodes and their children are its own
  copy[2].children[0].value = Value(31);
  copy.erase(0);
  EXPECT_EQ(Numbers(copy), (std::vector<int>{2, 3, 4, 6, 7, 8}));
  EXPECT_EQ(Numbers(row[2].children), std::vector<int>{30});

  row.shrink_to_fit();
  EXPECT_EQ(row.capacity(), row.size());
  EXPECT_EQ(Numbers(row), (std::vector<int>{1, 2, 3, 4, 6, 7, 8}));

  NodeRow moved = std::move(row);
  EXPECT_TRUE(row.empty());  // NOLINT(bugprone-use-after-move): a moved-from row is empty
  EXPECT_EQ(moved.size(), 7U);
  moved = copy;
  EXPECT_EQ(Numbers(moved), Numbers(copy));
  moved.clear();
  moved.shrink_to_fit();
  EXPECT_EQ(moved.capacity(), 0U);
  moved.push_back(NumberNode(5));
  EXPECT_EQ(Numbers(moved), std::vector<int>{5});
}

}  // namespace
}  // namespace corvane
