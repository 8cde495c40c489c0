#pragma once
// Program trees for the compiler tests: nodes written as nested initialiser
// lists, laid out as the container stores them (32-byte records in
// pre-order, bit 0 for children, bit 1 for a next sibling), and a fixture
// that sets up the stacks and the compiler around them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/code_array.h"
#include "program/compiler.h"
#include "base/memory_manager.h"
#include "values/palette.h"
#include "values/empty_values.h"
#include "values/program_stacks.h"

namespace kolvo::test {

struct Node {
  ProgramItem item;
  std::vector<Node> children;
  std::string tag;
  uint32_t forced_flags = 0;  // written as they are, whatever the tree says

  Node Flags(uint32_t extra) const {
    Node n = *this;
    n.item.flags |= extra;
    return n;
  }
  Node Force(uint32_t flags) const {
    Node n = *this;
    n.forced_flags |= flags;
    return n;
  }
  Node Data(int32_t section, int32_t index) const {
    Node n = *this;
    n.item.data_section = section;
    n.item.data_index = index;
    return n;
  }
  Node Name(int32_t index) const {
    Node n = *this;
    n.item.name_index = index;
    return n;
  }
  Node Icon(int32_t index) const {
    Node n = *this;
    n.item.icon_index = index;
    return n;
  }
  Node Tag(std::string name) const {
    Node n = *this;
    n.tag = std::move(name);
    return n;
  }
};

// A built-in element.
inline Node E(int code, std::vector<Node> children = {}) {
  Node n;
  n.item.func_code = code;
  n.children = std::move(children);
  return n;
}

// A use of the definition at `index` of GLOBAL (section 2) or LOCAL (3).
inline Node Use(int code, int32_t section, int32_t index, std::vector<Node> children = {}) {
  Node n = E(code, std::move(children));
  n.item.ref_section = section;
  n.item.ref_index = index;
  return n;
}
inline Node G(int code, int32_t index, std::vector<Node> children = {}) {
  return Use(code, kRefGlobal, index, std::move(children));
}
inline Node L(int code, int32_t index, std::vector<Node> children = {}) {
  return Use(code, kRefLocal, index, std::move(children));
}

// A variable definition with its initial value at `data_index` of its data
// section (the section number does not matter to the compiler).
inline Node Def(int code, int32_t data_index, std::vector<Node> children = {}) {
  return E(code, std::move(children)).Data(6, data_index);
}

// A number constant written in digit elements: "-12.5E3" and so on.
inline Node Digits(const std::string& text) {
  std::vector<Node> digits;
  for (char c : text) {
    if (c == '-') digits.push_back(E(10));
    else if (c == '.') digits.push_back(E(27));
    else if (c == 'E') digits.push_back(E(28));
    else digits.push_back(E(17 + (c - '0')));
  }
  return E(16, std::move(digits));
}

// The number of records the node's subtree takes.
inline int32_t CountItems(const Node& node) {
  int32_t count = 1;
  for (const Node& child : node.children) count += CountItems(child);
  return count;
}

// One tree section as bytes, with the positions of the tagged nodes.
struct LaidTree {
  std::vector<uint8_t> bytes;
  int32_t count = 0;
  std::map<std::string, int32_t> tags;

  int32_t At(const std::string& tag) const {
    auto found = tags.find(tag);
    EXPECT_NE(found, tags.end()) << "no node tagged " << tag;
    return found == tags.end() ? -1 : found->second;
  }
};

inline void PutI32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

inline void LayNode(const Node& node, bool has_next, LaidTree& tree) {
  if (!node.tag.empty()) tree.tags[node.tag] = tree.count;
  uint32_t flags = node.item.flags & ~(kItemHasChildren | kItemHasNextSibling);
  if (!node.children.empty()) flags |= kItemHasChildren;
  if (has_next) flags |= kItemHasNextSibling;
  flags |= node.forced_flags;
  const ProgramItem& i = node.item;
  PutI32(tree.bytes, flags);
  for (int32_t v : {i.ref_section, i.ref_index, i.data_section, i.data_index, i.icon_index,
                    i.name_index, i.func_code}) {
    PutI32(tree.bytes, static_cast<uint32_t>(v));
  }
  ++tree.count;
  for (size_t k = 0; k < node.children.size(); ++k) {
    LayNode(node.children[k], k + 1 < node.children.size(), tree);
  }
}

// Roots follow each other without the next-sibling flag, as the editor
// writes them.
inline LaidTree Lay(const std::vector<Node>& roots) {
  LaidTree tree;
  for (const Node& root : roots) LayNode(root, false, tree);
  return tree;
}

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(memory::Initialise());
    CreateSharedEmptyValues();
    BuildStdPalette();
    BuildIndexToColorTable();
    ResetCompiler();
    ClearProgramStacks();
  }
  void TearDown() override {
    ResetCompiler();
    ClearProgramStacks();
  }

  // Lays out the three trees and runs the definition passes on them.
  GlobalTextListRange Load(const std::vector<Node>& global, const std::vector<Node>& local,
                           const std::vector<Node>& program) {
    global_ = Lay(global);
    local_ = Lay(local);
    program_ = Lay(program);
    ProgramTrees trees;
    trees.global = global_.bytes.data();
    trees.global_count = global_.count;
    trees.local = local_.bytes.data();
    trees.local_count = local_.count;
    trees.program = program_.bytes.data();
    trees.program_count = program_.count;
    return RunDefinitionPasses(trees);
  }

  const LaidTree& global() const { return global_; }
  const LaidTree& local() const { return local_; }
  const LaidTree& program() const { return program_; }

  // Positions of tagged PROGRAM, GLOBAL and LOCAL items.
  int32_t P(const std::string& tag) const { return program_.At(tag); }
  const ItemInfo& GlobalInfo(const std::string& tag) const {
    return Compiler.global.info[global_.At(tag)];
  }
  const ItemInfo& LocalInfo(const std::string& tag) const {
    return Compiler.local.info[local_.At(tag)];
  }

 private:
  LaidTree global_;
  LaidTree local_;
  LaidTree program_;
};

}  // namespace kolvo::test
