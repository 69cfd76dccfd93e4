#pragma once
// FAssociative: the unsorted map, and the node and cursor every map shares.

#include <cstdint>

#include <zfield/foundation/ptableau.h>

// One entry of a map: the value, then the key. The members are naturally aligned (no
// packing), so references to keys and values are always valid to use.
template <class K, class V>
struct FAssociativeNode {
  V value;
  K key;
};

// A map kept as an array of nodes (PTableau), so a node never moves while it stays in the
// map: references to values survive insertions and removals of other nodes. This base finds
// keys by linear search with equality; FSortedMap keeps the nodes sorted and bisects.
//
// Keys need operator== (this base compares by equality) and copy construction; values
// need default and copy construction.
//
// The cursor remembers the index of the last Find and is where the next look-up starts; a
// cursor outside the nodes (after removals, or a mode-4 answer equal to the count) counts
// as none. Every look-up writes it, even through a constant map, so a map belongs to one
// thread at a time, readers included. The map owns its nodes.
template <class K, class V>
class FAssociative : protected PTableau<FAssociativeNode<K, V>> {
 public:
  using Node = FAssociativeNode<K, V>;
  using NodeArray = PTableau<Node>;
  // The index Find answers for "none".
  static constexpr uint32_t None = 0xFFFFFFFFu;

  // Find modes: what Find answers when the key is absent.
  enum FindMode : int {
    kFindEqual = 0,       // none
    kFindNextGreater = 1,  // sorted: the first greater key, none when every key is smaller
    kFindLastSmaller = 2,  // sorted: the last smaller key, none when there is none or every
                           // key is smaller
    kFindInsert = 3,       // a node of that key is inserted at its place and its index answered
    kFindPlace = 4,        // sorted: the index the key would be inserted at (the count when it
                           // belongs after every key); unsorted: count - 1
  };

  FAssociative() = default;
  FAssociative(const FAssociative& other) : NodeArray(other) {}
  FAssociative(FAssociative&& other) noexcept : NodeArray(static_cast<NodeArray&&>(other)) {
    other.cursor_ = -1;
  }
  FAssociative& operator=(const FAssociative& other) {
    NodeArray::operator=(other);
    cursor_ = -1;
    return *this;
  }
  FAssociative& operator=(FAssociative&& other) noexcept {
    NodeArray::operator=(static_cast<NodeArray&&>(other));
    cursor_ = -1;
    other.cursor_ = -1;
    return *this;
  }

  // The virtual operations, in this order: Compare, Find, the destructor, ChangeKey.

  // Three-way order of two keys; here 0 for equal keys and 1 otherwise.
  virtual int Compare(const K& a, const K& b) const { return a == b ? 0 : 1; }
  // The index of the node of key, or by mode what to answer when it is absent (see
  // FindMode; unsorted maps treat modes 1 and 2 as 0). Leaves the cursor at the answer.
  // A mode outside 0 .. 4 counts as mode 0.
  virtual uint32_t Find(const K& key, int mode = kFindEqual);
  virtual ~FAssociative() = default;
  // Gives oldKey's node the key newKey; false, with no change, when oldKey is absent or
  // newKey is already present.
  virtual bool ChangeKey(const K& oldKey, const K& newKey);

  uint32_t GetSize() const { return NodeArray::GetSize(); }
  bool IsEmpty() const { return NodeArray::IsEmpty(); }
  // The node at index (index < GetSize()), in key order for sorted maps.
  const Node& GetNode(uint32_t index) const { return NodeArray::operator[](index); }
  const K& GetKey(uint32_t index) const { return GetNode(index).key; }
  const V& GetValue(uint32_t index) const { return GetNode(index).value; }
  V& GetValue(uint32_t index) { return this->iAt(index)->value; }
  // The value of key, inserted first when absent (default-constructed; zero for plain types).
  V& operator[](const K& key) { return GetValue(Find(key, kFindInsert)); }
  // Find(key, 0), also through a constant map: the index of key, or None.
  uint32_t Lookup(const K& key) const { return const_cast<FAssociative*>(this)->Find(key); }
  // The value of key, or null when absent.
  V* LookupValue(const K& key) {
    const uint32_t index = Find(key);
    return index == None ? nullptr : &GetValue(index);
  }
  const V* LookupValue(const K& key) const {
    const uint32_t index = Lookup(key);
    return index == None ? nullptr : &GetValue(index);
  }
  // Removes the node at index (nothing when index >= GetSize()); the cursor becomes none.
  void RemoveAt(uint32_t index) {
    NodeArray::RemoveAt(index, 1);
    cursor_ = -1;
  }
  void RemoveAll() {
    NodeArray::RemoveAll();
    cursor_ = -1;
  }
  // The index of the last Find, -1 for none; may lie outside the nodes.
  int GetCursor() const { return cursor_; }
  // The nodes as an array: capacity, iteration, addresses.
  const NodeArray& Nodes() const { return *this; }

 protected:
  // The cursor when it addresses a node, else None.
  uint32_t iCursor() const {
    return cursor_ >= 0 && static_cast<uint32_t>(cursor_) < GetSize() ? static_cast<uint32_t>(cursor_)
                                                                      : None;
  }
  // Records index as the cursor and answers it.
  uint32_t iAnswer(uint32_t index) const {
    cursor_ = index == None ? -1 : static_cast<int>(index);
    return index;
  }
  // Inserts a node of key and a value-initialised value at index (at most the count).
  uint32_t iInsertNode(uint32_t index, const K& key) {
    ::new (this->iMakeCell(index)) Node{V(), key};
    return index;
  }
  K& iKey(uint32_t index) { return this->iAt(index)->key; }
  // Moves the node at from to position to; only its slot address moves.
  void iMoveNode(uint32_t from, uint32_t to) { this->iMoveSlot(from, to); }

 private:
  mutable int cursor_ = -1;
};

template <class K, class V>
uint32_t FAssociative<K, V>::Find(const K& key, int mode) {
  const uint32_t cursor = iCursor();
  if (cursor != None && Compare(key, GetKey(cursor)) == 0) return iAnswer(cursor);
  const uint32_t n = GetSize();
  for (uint32_t i = 0; i < n; ++i) {
    if (Compare(key, GetKey(i)) == 0) return iAnswer(i);
  }
  switch (mode) {
    case kFindInsert:
      return iAnswer(iInsertNode(n, key));
    case kFindPlace:
      return iAnswer(n - 1);
    default:
      return iAnswer(None);
  }
}

template <class K, class V>
bool FAssociative<K, V>::ChangeKey(const K& oldKey, const K& newKey) {
  if (Find(newKey) != None) return false;
  const uint32_t index = Find(oldKey);
  if (index == None) return false;
  iKey(index) = newKey;
  return true;
}
