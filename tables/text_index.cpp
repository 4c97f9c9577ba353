/*
 * Maps each distinct text to the first number given for it, using linear probing over a
 * power-of-two array of 16-byte slots. Texts of up to seven bytes sit in their slot. Longer ones
 * are appended to longTexts_, each after its 4-byte length, and the slot keeps their offset.
 * Insert and Number both go through Place, which grows the array before it could pass half full,
 * so every probe ends at a match or at a free slot.
 */
#include "tables/text_index.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace pontexa::tables {
namespace {

// Folds the 64-bit library hash into 32 bits by xoring its halves. The slot stores this hash, so
// Probe skips most text comparisons and Grow can rehash without reading any texts.
std::uint32_t HashOf(std::string_view text) {
  const std::size_t full = std::hash<std::string_view>{}(text);
  return static_cast<std::uint32_t>(full ^ (full >> 32));
}

// At most half full, so a probe rarely goes past its first slot.
std::size_t SlotsFor(std::size_t texts) {
  // Gives the smallest power of two, from 16 up, that is at least twice `texts`: 20 expected texts
  // go 16, 32, then 64 slots.
  std::size_t slots = 16;
  while (slots < texts * 2) slots *= 2;
  return slots;
}

}  // namespace

TextIndex::TextIndex(std::size_t expected) : slots_(SlotsFor(expected)) { static_assert(sizeof(Slot) == 16); }

std::string_view TextIndex::TextOf(const Slot& slot) const {
  if (slot.length != kLong) return std::string_view(slot.text, slot.length);
  std::uint32_t start = 0, length = 0;
  std::memcpy(&start, slot.text, sizeof start);
  std::memcpy(&length, longTexts_.data() + start, sizeof length);
  // For example, the first long text, 10 bytes, starts at 0: its length fills bytes 0 to 3, and
  // substr(4, 10) gives the text.
  return std::string_view(longTexts_).substr(start + sizeof length, length);
}

std::size_t TextIndex::Probe(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.length == kEmpty) return at;
    if (slot.hash == hash && TextOf(slot) == text) return at;
  }
}

bool TextIndex::Insert(std::string_view text, std::uint32_t position) {
  bool added = false;
  Place(text, position, added);
  return added;
}

std::size_t TextIndex::Number(std::string_view text) {
  bool added = false;
  // The number given is size_, the count before this text, so new texts get 0, 1, 2 and so on; a
  // known text's slot returns its first number.
  return Place(text, static_cast<std::uint32_t>(size_), added).position;
}

const TextIndex::Slot& TextIndex::Place(std::string_view text, std::uint32_t position, bool& added) {
  // With 16 slots, the ninth text (size_ 8, (8+1)*2 = 18 > 16) doubles the array first, so at most
  // half the slots are ever taken.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const std::uint32_t hash = HashOf(text);
  Slot& slot = slots_[Probe(text, hash)];
  added = slot.length == kEmpty;
  if (!added) return slot;
  slot.hash = hash;
  slot.position = position;
  if (text.size() <= kInline) {
    slot.length = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), slot.text);
  } else {
    slot.length = kLong;
    const auto start = static_cast<std::uint32_t>(longTexts_.size());
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(slot.text, &start, sizeof start);
    longTexts_.append(reinterpret_cast<const char*>(&length), sizeof length);
    longTexts_.append(text);
  }
  ++size_;
  return slot;
}

std::optional<std::size_t> TextIndex::Find(std::string_view text) const {
  const Slot& slot = slots_[Probe(text, HashOf(text))];
  if (slot.length == kEmpty) return std::nullopt;
  return slot.position;
}

void TextIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.length == kEmpty) continue;
    // The stored texts are distinct, so each only needs a free slot, and its longTexts_ offset
    // stays valid.
    std::size_t at = slot.hash & mask;
    while (slots_[at].length != kEmpty) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace pontexa::tables
